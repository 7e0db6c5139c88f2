// Home, End, Page Up and Page Down on the pages that show more than fits,
// as the program's start-up builds them from their view descriptions: the
// keys go through the event loop to the window's target, and the scroller
// that holds the target, or else the one of the page shown that a vertical
// scroll bar steers, moves to the ends and by a page; the caret and the
// target stay where they are. Each page is built over a document that
// already holds its bases and pairs, as when a page is shown again.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/TextDocument.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/results/PCRResults.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/TTEView.h"
#include "platform/managers/Controls.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/ScrollEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr IDType Id(const char (&code)[5]) { return FourCharCode(code); }
constexpr int16_t kSequenceTab = 0, kPrimersTab = 3, kMapTab = 4;

struct ScrollKeys : StartedProgram {
  TDNAPCRDocument* document = nullptr;
  TWindow* window = nullptr;

  // A DNA PCR document of `length` design bases, searched when asked, its
  // window open on the tab.
  void OpenDesign(int32_t length, bool search, int16_t tab) {
    document = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr));
    ASSERT_NE(document, nullptr);
    app->AddDocument(document);
    CPCRResults& results = *document->GetPCRResults();
    NameTemplateWithSite(results, DesignTemplate(length));
    results.SetInsertionPoint(100);
    if (search) {
      results.SetTarget(250, 320);
      RunPrimerSearch(*document, true);
      results.SelectPair(1);
    }
    document->MakeWindows();
    window = document->GetNotebook()->GetWindow();
    window->Open();
    document->GetNotebook()->ShowPage(tab);
    app->RunUntilIdle();
  }
  TView* Page(int16_t tab) const { return document->GetNotebook()->GetPageView(tab); }
  void Key(uint8_t c) {
    PostEventRecord(EventRecord{keyDown, c, 0, Point{}, 0});
    app->RunUntilIdle();
  }
};

TEST_F(ScrollKeys, TheScrollerOfTheTargetOrOfThePageShownTakesThem) {
  const struct {
    const char* name;
    std::function<TScroller*(ScrollKeys&)> open;
  } cases[] = {
      {"primer list",
       [](ScrollKeys& t) {
         t.OpenDesign(600, true, kPrimersTab);
         return t.Page(kPrimersTab)->FindSubViewAs<TScroller>(Id("RSCR"));
       }},
      {"map page",
       [](ScrollKeys& t) {
         t.OpenDesign(600, true, kMapTab);
         return t.Page(kMapTab)->FindSubViewAs<TScroller>(Id("SCRL"));
       }},
      {"sequence page, its name field the target",
       [](ScrollKeys& t) {
         t.OpenDesign(20'000, false, kSequenceTab);
         EXPECT_TRUE(t.Page(kSequenceTab)->FindSubView(Id("NAME"))->BecomeTarget());
         return t.Page(kSequenceTab)->FindSubViewAs<TScroller>(Id("SCRL"));
       }},
      {"sequence page, its editor the target",
       [](ScrollKeys& t) {
         t.OpenDesign(20'000, false, kSequenceTab);
         EXPECT_EQ(t.window->GetTarget(), t.Page(kSequenceTab)->FindSubView(Id("DNA ")));
         return t.Page(kSequenceTab)->FindSubViewAs<TScroller>(Id("SCRL"));
       }},
      {"text window",
       [](ScrollKeys& t) {
         std::string text;
         for (int i = 1; i <= 400; ++i) text += "line " + std::to_string(i) + "\r";
         auto* texts = new TTEDocument;
         texts->ITEDocument(nullptr, FourCharCode("TEXT"), TTEDocument::kGeneratedViewID);
         t.app->AddDocument(texts);
         texts->MakeWindows();
         texts->GetTextView()->SetText(text, false);
         t.window = texts->GetTextView()->GetWindow();
         t.window->Open();
         t.app->RunUntilIdle();
         return dynamic_cast<TScroller*>(texts->GetTextView()->GetSuperView());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScroller* scroller = c.open(*this);
    ASSERT_NE(scroller, nullptr);
    ASSERT_EQ(app->FrontWindow(), window);
    TEventHandler* target = window->GetTarget();
    CPCRResults* results = document ? document->GetPCRResults() : nullptr;
    const int32_t start = results ? results->GetSelectionStart() : 0, stop = results ? results->GetSelectionEnd() : 0;
    const int32_t end = scroller->GetScrollLimit().v, page = scroller->StepForPart(inPageDown, true);
    ASSERT_GT(end, 2 * page);
    const struct {
      uint8_t key;
      int32_t translation;
    } moves[] = {{kEndChar, end}, {kPageUpChar, end - page}, {kHomeChar, 0}, {kPageDownChar, page}};
    for (const auto& m : moves) {
      Key(m.key);
      EXPECT_EQ(scroller->GetTranslation().v, m.translation) << int(m.key);
    }
    EXPECT_EQ(window->GetTarget(), target);
    if (results) {
      EXPECT_EQ(results->GetSelectionStart(), start);
      EXPECT_EQ(results->GetSelectionEnd(), stop);
    }
    document = nullptr;
  }
}

}  // namespace
