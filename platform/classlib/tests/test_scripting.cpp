// The object model: specifiers resolved from the application, the core
// suite's events over documents, their properties and elements, coercions
// of the answers and the errors scripts see.
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/Scripting.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDocument.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/TextUtils.h"

#include "platform/classlib/tests/ScriptEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// These codes belong to the test alone: a property, an element class and the event class under
// which its own script commands are installed.
constexpr DescType kNumber = FourCharCode("numb");
constexpr DescType kItem = FourCharCode("item");
constexpr DescType kWord = FourCharCode("word");

// An element with a name.
struct Item : MScriptableObject {
  explicit Item(std::string n) : name(std::move(n)) {}
  DescType GetObjectClass() const override { return kItem; }
  // Only the name is known. Other properties answer an error and leave the reply untouched.
  OSErr GetProperty(AEDesc& reply, DescType property) const override {
    if (property != pName) return errAEEventNotHandled;
    Str255 text;
    PStrFromBytes(text, name);
    return AECreateTextDesc(text, &reply);
  }
  std::string name;
};

// A document with a long property 'numb' (0 .. 100, as its field would
// check it), elements 'item' and a command that records what it saw.
class TScriptDoc : public TDocument {
 public:
  // The number is answered here and everything else is passed to TDocument, which is how 'pnam'
  // still yields the document's title.
  OSErr GetProperty(AEDesc& reply, DescType property) const override {
    if (property == kNumber) return AECreateLongDesc(number, &reply);
    return TDocument::GetProperty(reply, property);
  }
  // The value is assigned only after every check has passed, so a refused one leaves the number as
  // it was. Refusals come in two forms, a returned error for a failed coercion and a raised
  // failure for a number out of range, and the tests expect both to arrive as an error in the
  // reply.
  OSErr SetProperty(const AEDesc& value, DescType property) override {
    if (property != kNumber) return TDocument::SetProperty(value, property);
    int32_t v = 0;
    // AEGetLong also accepts text that spells a number, which is why a script may set this
    // property to "17".
    if (OSErr err = AEGetLong(value, &v)) return err;
    if (v < 0) FailValidation(kValueTooSmall);
    // This check must stand before the one for 100, since 1001 exceeds both limits and would
    // otherwise get the general wording. So 101 gives the standard message and 1001 the one with
    // its own number.
    if (v > 1000) RaiseFailureInWords(paramErr, kValueTooLarge, "The number " + std::to_string(v) + " is past 1000.");
    if (v > 100) FailValidation(kValueTooLarge);
    number = v;
    return noErr;
  }
  int32_t CountElements(DescType c) const override { return c == kItem ? int32_t(items.size()) : 0; }
  // Scripts count from 1, so index 1 is items[0]. Zero, negative and too large indexes answer
  // null, as does another class. The document keeps ownership of the element.
  MScriptableObject* GetElement(DescType c, int32_t i) const override {
    if (c != kItem || i < 1 || i > int32_t(items.size())) return nullptr;
    return items[size_t(i - 1)].get();
  }
  // The requested class and the event's other contents are ignored; each call appends one item
  // named "new".
  OSErr CreateElement(const AppleEvent&, AppleEvent&) override {
    items.push_back(std::make_unique<Item>("new"));
    return noErr;
  }
  // Command 9002 is recorded and any other goes to TDocument, where 9001 ends as an event not
  // handled.
  void DoScriptCommand(CommandNumber command, const AppleEvent& event, AppleEvent& reply) override {
    if (command != 9002) return TDocument::DoScriptCommand(command, event, reply);
    commands.push_back(command);
  }
  int32_t number = 42;
  std::vector<std::unique_ptr<Item>> items;
  std::vector<CommandNumber> commands;
};

class ScriptApp : public TApplication {
 public:
  ScriptApp() : TApplication(0, 0) {}
  // Takes 9000 for itself. Everything else goes to TApplication, which passes a command on to the
  // document named by the event's direct object; 9002 depends on this call to the base class.
  void DoScriptCommand(CommandNumber command, const AppleEvent& event, AppleEvent& reply) override {
    if (command != 9000) return TApplication::DoScriptCommand(command, event, reply);
    commands.push_back(command);
  }
  std::vector<CommandNumber> commands;
};

// As a container the null descriptor stands for the application, the outermost object of a
// specifier.
AEDesc Null() { return AEDesc{}; }

// Indexes start at 1, and negative ones count back from the end, so -1 is the last document.
AEDesc DocByIndex(int32_t index) {
  AEDesc s;
  CreateIndexSpecifier(Null(), cDocument, index, &s);
  return s;
}

AEDesc DocByName(const char* name) {
  Str255 text;
  PStrFromBytes(text, name);
  AEDesc s;
  CreateNameSpecifier(Null(), cDocument, text, &s);
  return s;
}

// The container may itself be a specifier, which lets the tests nest a property in a document, or
// pass Null() for a property of the application.
AEDesc PropertyOf(const AEDesc& container, DescType property) {
  AEDesc s;
  CreatePropertySpecifier(container, property, &s);
  return s;
}


class Scripting : public ::testing::Test {
 protected:
  // The event manager's state outlives a single test, so it is reset before this fixture's
  // handlers are installed.
  void SetUp() override {
    AEResetManager();
    InstallScriptingHandlers(app);
    Str255 title;
    PStrFromBytes(title, "Alpha");
    first.SetTitle(title);
    PStrFromBytes(title, "Beta");
    second.SetTitle(title);
    // The other document keeps 42, so the two numbers tell which document an answer came from.
    second.number = 7;
    second.items.push_back(std::make_unique<Item>("one"));
    // The capital T lets a lookup of "two" prove that element names are matched without regard to
    // case.
    second.items.push_back(std::make_unique<Item>("Two"));
  }
  // The handlers were installed for app, a member of this fixture. They are removed here, before
  // app is destroyed.
  void TearDown() override { AEResetManager(); }

  // Sends the event to this program and answers the reply's error (noErr
  // when it has none); the reply stays in `reply`.
  OSErr Send(AEEventClass c, AEEventID id, const std::vector<std::pair<AEKeyword, AEDesc>>& params) {
    return SendToSelf(c, id, params, reply);
  }
  // A requested type of zero leaves the parameter out of the event altogether, so the answer comes
  // in the property's own type.
  OSErr Get(const AEDesc& specifier, DescType requested = 0) {
    std::vector<std::pair<AEKeyword, AEDesc>> params{{keyDirectObject, specifier}};
    if (requested) params.push_back({keyAERequestedType, TypeDesc(requested)});
    return Send(kAECoreSuite, kAEGetData, params);
  }
  OSErr Set(const AEDesc& specifier, const AEDesc& value) {
    return Send(kAECoreSuite, kAESetData, {{keyDirectObject, specifier}, {keyAEData, value}});
  }
  // The wildcard fetches the answer without coercing it, so a test can check the type that was
  // really sent. With no answer in the reply the descriptor stays empty.
  AEDesc Answer() {
    AEDesc d;
    AEGetParamDesc(&reply, keyDirectObject, typeWildCard, &d);
    return d;
  }
  // If the answer is missing or is no number, the expectation fails and -1 is returned.
  int32_t AnswerLong() {
    int32_t v = -1;
    EXPECT_EQ(AEGetLong(Answer(), &v), noErr);
    return v;
  }
  // Takes the bytes as they are, without coercion, so it is meant for answers that are already
  // text.
  std::string AnswerText() {
    AEDesc d = Answer();
    return std::string(d.data.begin(), d.data.end());
  }

  // Members are built in this order and destroyed in reverse, so app exists for the whole life of
  // both documents. Nothing here adds the documents to it, yet first answers as document 1 and
  // second as document 2.
  ScriptApp app;
  TScriptDoc first;
  TScriptDoc second;
  AppleEvent reply;
};

TEST_F(Scripting, SpecifiersResolveDocumentsElementsAndProperties) {
  struct Case {
    const char* what;
    AEDesc specifier;
    OSErr err;
    std::string name;  // the 'pnam' of the object found
  };
  // The application's name is a plain value. It serves below as a container that can hold no
  // elements.
  const AEDesc nameProperty = PropertyOf(Null(), pName);
  // With two documents, 3 and -3 each lie just outside the range, while -1 picks Beta. The cases
  // with elements nest one specifier inside another, so the document has to be found before its
  // item.
  Case cases[] = {
      {"document 1", DocByIndex(1), noErr, "Alpha"},
      {"document 2", DocByIndex(2), noErr, "Beta"},
      {"last document", DocByIndex(-1), noErr, "Beta"},
      {"document 3", DocByIndex(3), errAENoSuchObject, ""},
      {"document -3", DocByIndex(-3), errAENoSuchObject, ""},
      {"document \"beta\" (case ignored)", DocByName("beta"), noErr, "Beta"},
      {"document \"Gamma\"", DocByName("Gamma"), errAENoSuchObject, ""},
      {"item \"two\" of document 2", [&] {
         Str255 n;
         PStrFromBytes(n, "two");
         AEDesc s;
         CreateNameSpecifier(DocByIndex(2), kItem, n, &s);
         return s;
       }(), noErr, "Two"},
      {"item 1 of document 1 (it has none)", [&] {
         AEDesc s;
         CreateIndexSpecifier(DocByIndex(1), kItem, 1, &s);
         return s;
       }(), errAENoSuchObject, ""},
      {"an element of a property", [&] {
         AEDesc s;
         CreateIndexSpecifier(nameProperty, kItem, 1, &s);
         return s;
       }(), errAENoSuchObject, ""},
  };
  for (Case& c : cases) {
    ScriptToken token;
    ASSERT_EQ(ResolveObjectSpecifier(c.specifier, app, &token), c.err) << c.what;
    // When resolving fails there is no object to look at, so only the error is checked.
    if (c.err != noErr) continue;
    AEDesc name;
    // Reading the name through the token confirms that the right object was found, in the same way
    // for documents and items.
    ASSERT_EQ(token.object->GetProperty(name, pName), noErr) << c.what;
    EXPECT_EQ(std::string(name.data.begin(), name.data.end()), c.name) << c.what;
  }
}

TEST_F(Scripting, DamagedSpecifiersAreRefusedWithTheirError) {
  // A specifier is a keyed record, so each case can spoil a single field of this sound one and the
  // error can only come from that field.
  AEDesc good = DocByIndex(1);
  struct Case {
    const char* what;
    AEKeyword key;  // the item changed
    AEDesc value;   // the null descriptor deletes it
    OSErr err;
  } cases[] = {
      {"no key form", keyAEKeyForm, Null(), errAEDescNotFound},
      {"no key data", keyAEKeyData, Null(), errAEDescNotFound},
      {"no container", keyAEContainer, Null(), errAEDescNotFound},
      {"a form nobody knows", keyAEKeyForm, TypeDesc(FourCharCode("rang")), errAEBadKeyForm},
      {"an index that is text", keyAEKeyData, [] {
         AEDesc d;
         AECreateDesc(typeChar, "x", 1, &d);
         return d;
       }(), errAECoercionFail},
      {"a container that is a number", keyAEContainer, [] {
         AEDesc d;
         AECreateLongDesc(1, &d);
         return d;
       }(), errAECoercionFail},
  };
  for (Case& c : cases) {
    // Each round works on a fresh copy, so one case's damage does not carry over to the next.
    AEDesc s = good;
    if (c.value.descriptorType == typeNull) {
      AEDeleteKeyDesc(&s, c.key);
    } else {
      AEPutKeyDesc(&s, c.key, &c.value);
    }
    ScriptToken token;
    EXPECT_EQ(ResolveObjectSpecifier(s, app, &token), c.err) << c.what;
  }
  // Containers nested deeper than a specifier may go are no object.
  AEDesc deep = Null();
  // Wraps the specifier in itself two levels past the limit. The resolver must stop with an error
  // instead of recursing as deep as a sender likes.
  for (int i = 0; i < kMaxSpecifierDepth + 2; ++i) {
    AEDesc outer;
    CreateIndexSpecifier(deep, cDocument, 1, &outer);
    deep = outer;
  }
  ScriptToken token;
  EXPECT_EQ(ResolveObjectSpecifier(deep, app, &token), errAENoSuchObject);
}

TEST_F(Scripting, GetDataAnswersThePropertyCoercedAsAsked) {
  ASSERT_EQ(Get(PropertyOf(DocByIndex(2), kNumber)), noErr);
  // With no type requested the long stays a long; the next request asks for text and gets the
  // characters "42".
  EXPECT_EQ(Answer().descriptorType, typeSInt32);
  EXPECT_EQ(AnswerLong(), 7);
  ASSERT_EQ(Get(PropertyOf(DocByName("alpha"), kNumber), typeChar), noErr);
  EXPECT_EQ(AnswerText(), "42");
  ASSERT_EQ(Get(PropertyOf(DocByIndex(1), kNumber), typeIEEE64BitFloatingPoint), noErr);
  EXPECT_EQ(Answer().descriptorType, typeIEEE64BitFloatingPoint);
  ASSERT_EQ(Get(PropertyOf(DocByIndex(1), pName)), noErr);
  EXPECT_EQ(AnswerText(), "Alpha");
  ASSERT_EQ(Get(PropertyOf(Null(), pName)), noErr);  // the application's name
  EXPECT_FALSE(AnswerText().empty());

  // A missing property and a missing document give the same error, while a value that exists but
  // cannot take the requested type gives a coercion error.
  struct Case {
    const char* what;
    AEDesc specifier;
    DescType requested;
    OSErr err;
  } errors[] = {
      {"a property nobody has", PropertyOf(DocByIndex(1), FourCharCode("zzzz")), 0, errAENoSuchObject},
      {"a document that is not there", PropertyOf(DocByIndex(9), kNumber), 0, errAENoSuchObject},
      {"a number as a record", PropertyOf(DocByIndex(1), kNumber), typeAERecord, errAECoercionFail},
      {"a name as a number", PropertyOf(DocByIndex(1), pName), typeSInt32, errAECoercionFail},
  };
  for (Case& c : errors) EXPECT_EQ(Get(c.specifier, c.requested), c.err) << c.what;
  // An absent parameter is reported differently from a specifier that finds nothing, and an
  // unknown event id differently again.
  EXPECT_EQ(Send(kAECoreSuite, kAEGetData, {}), errAEDescNotFound);  // no direct object
  EXPECT_EQ(Send(kAECoreSuite, FourCharCode("zzzz"), {}), errAEEventNotHandled);
}

TEST_F(Scripting, SetDataCoercesChecksAndIsUndoable) {
  AEDesc text;
  // The text is two bytes long with no terminator. It has to become the long 17 on its way to the
  // property.
  AECreateDesc(typeChar, "17", 2, &text);
  ASSERT_EQ(Set(PropertyOf(DocByIndex(2), kNumber), text), noErr);
  EXPECT_EQ(second.number, 17);
  EXPECT_EQ(second.GetChangeCount(), 1);
  // Setting a property from a script goes through a command, which is what makes it undoable. Undo
  // restores the old 7 and takes the change count back from 1 to 0.
  ASSERT_NE(app.GetLastCommand(), nullptr);
  EXPECT_EQ(app.GetLastCommand()->GetCommandNumber(), cSetProperty);
  app.GetLastCommand()->Undo();
  EXPECT_EQ(second.number, 7);
  EXPECT_EQ(second.GetChangeCount(), 0);

  // A null reason means the reply must carry no error text. The failed coercion gives only a
  // number, whereas failures raised by the document's checks also explain themselves.
  struct Case {
    const char* what;
    AEDesc value;
    OSErr err;
    const char* reason;
  } refused[] = {
      {"text that is no number", [] {
         AEDesc d;
         AECreateDesc(typeChar, "abc", 3, &d);
         return d;
       }(), errAECoercionFail, nullptr},
      {"too small", [] {
         AEDesc d;
         AECreateLongDesc(-1, &d);
         return d;
       }(), paramErr, "The value is too small."},
      {"too large", [] {
         AEDesc d;
         AECreateLongDesc(101, &d);
         return d;
       }(), paramErr, "The value is too large."},
      {"refused in words", [] {
         AEDesc d;
         AECreateLongDesc(1001, &d);
         return d;
       }(), paramErr, "The number 1001 is past 1000."},
  };
  for (Case& c : refused) {
    EXPECT_EQ(Set(PropertyOf(DocByIndex(2), kNumber), c.value), c.err) << c.what;
    // The undo above left the number at 7 and the count at 0, so these lines show that a refused
    // value neither changes the document nor marks it as changed.
    EXPECT_EQ(second.number, 7) << c.what;
    EXPECT_EQ(second.GetChangeCount(), 0) << c.what;
    AEDesc reason;
    // Whether there is a reason is settled first, and its wording is compared only if one was
    // sent.
    const bool hasReason = AEGetParamDesc(&reply, keyErrorString, typeChar, &reason) == noErr;
    EXPECT_EQ(hasReason, c.reason != nullptr) << c.what;
    if (hasReason) {
      EXPECT_EQ(std::string(reason.data.begin(), reason.data.end()), c.reason);
    }
  }
  AEDesc one;
  // The value 1 would be accepted by the number, so the errors below come from the target or the
  // missing data and not from the value.
  AECreateLongDesc(1, &one);
  EXPECT_EQ(Set(PropertyOf(DocByIndex(2), FourCharCode("zzzz")), one), errAENoSuchObject);
  EXPECT_EQ(Set(DocByIndex(2), one), errAENoSuchObject);  // a document is no property
  EXPECT_EQ(Send(kAECoreSuite, kAESetData, {{keyDirectObject, PropertyOf(DocByIndex(2), kNumber)}}),
            errAEDescNotFound);  // no data
}

TEST_F(Scripting, CreateCountAndTheEventTable) {
  // The document itself is given as the insertion point, and it is asked to create the element. It
  // had no items, so exactly one is expected afterwards.
  AEDesc insertHere = DocByIndex(1);
  ASSERT_EQ(Send(kAECoreSuite, kAECreateElement, {{keyAEObjectClass, TypeDesc(kItem)}, {keyAEInsertHere, insertHere}}),
            noErr);
  EXPECT_EQ(first.items.size(), 1u);
  ASSERT_EQ(Send(kAECoreSuite, kAECountElements, {{keyDirectObject, DocByIndex(2)}, {keyAEObjectClass, TypeDesc(kItem)}}),
            noErr);
  // Still the two items from SetUp, so the element created above went into the first document
  // only.
  EXPECT_EQ(AnswerLong(), 2);
  // With the null descriptor as the direct object the application is asked, and it counts its open
  // documents.
  ASSERT_EQ(Send(kAECoreSuite, kAECountElements, {{keyDirectObject, Null()}, {keyAEObjectClass, TypeDesc(cDocument)}}),
            noErr);
  EXPECT_EQ(AnswerLong(), 2);
  // The application makes no element of its own.
  EXPECT_EQ(Send(kAECoreSuite, kAECreateElement, {{keyAEObjectClass, TypeDesc(kItem)}}), errAEEventNotHandled);
  // With no class given the missing parameter is the error, even though the application would
  // refuse to create an element anyway.
  EXPECT_EQ(Send(kAECoreSuite, kAECreateElement, {}), errAEDescNotFound);

  // Each entry ties an event class and id to a command number. No DoScriptCommand in this test
  // handles 9001, so 'bad ' is a known event whose command nobody takes.
  InstallScriptCommand(kWord, FourCharCode("good"), 9000);
  InstallScriptCommand(kWord, FourCharCode("bad "), 9001);
  EXPECT_EQ(Send(kWord, FourCharCode("good"), {}), noErr);
  EXPECT_EQ(app.commands, std::vector<CommandNumber>{9000});
  EXPECT_EQ(Send(kWord, FourCharCode("bad "), {}), errAEEventNotHandled);

  // A command the application leaves goes to the document its direct
  // object names; one that names nothing, or a document that does not
  // handle the command, is not handled.
  InstallScriptCommand(kWord, FourCharCode("docu"), 9002);
  EXPECT_EQ(Send(kWord, FourCharCode("docu"), {{keyDirectObject, DocByName("Beta")}}), noErr);
  // The command reached only the document named by the direct object, although the first one could
  // handle it too.
  EXPECT_EQ(second.commands, std::vector<CommandNumber>{9002});
  EXPECT_TRUE(first.commands.empty());
  EXPECT_EQ(Send(kWord, FourCharCode("docu"), {}), errAEEventNotHandled);
  // Here the document is found but passes 9001 on to its base class, so finding a target is not
  // enough.
  EXPECT_EQ(Send(kWord, FourCharCode("bad "), {{keyDirectObject, DocByName("Beta")}}), errAEEventNotHandled);
  // A property of a document is not a document, so the command is not handed to the document
  // around it.
  EXPECT_EQ(Send(kWord, FourCharCode("docu"), {{keyDirectObject, PropertyOf(DocByName("Beta"), kNumber)}}),
            errAEEventNotHandled);
  // None of the three refused events reached the document, whose only record is the first 9002.
  EXPECT_EQ(second.commands.size(), 1u);
}

}  // namespace
