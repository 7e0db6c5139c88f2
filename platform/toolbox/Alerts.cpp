/*
 * Sends alerts, beeps and help topics to the installed presenter, or appends them to a list of
 * records when there is none. One shared state object holds the presenter, the prelude, the four
 * texts, the records and the scripted answers. Texts are stored before an alert goes out and stay
 * set afterwards, so a later Alert call uses them again until they are replaced. The seam reset at
 * the end replaces the whole state with a default one.
 */
#include "platform/toolbox/Alerts.h"

#include "platform/toolbox/Seams.h"

#include <deque>

namespace {

struct AlertState {
  AlertPresenter* presenter = nullptr;
  AlertPrelude prelude = nullptr;
  std::string params[4];
  std::vector<RecordedAlert> recorded;
  std::deque<int16_t> answers;
};

// Built on the first call, so static initialisers in other files can use it in whatever order they
// run.
AlertState& State() {
  static AlertState state;
  return state;
}

void Record(RecordedAlert::Kind kind, int32_t id) {
  RecordedAlert r;
  r.kind = kind;
  r.id = id;
  if (kind == RecordedAlert::kAlert) {
    for (int i = 0; i < 4; ++i) r.params[i] = State().params[i];
  }
  State().recorded.push_back(std::move(r));
}

// Byte 0 of a Pascal string is its length: {2, 'o', 'k'} gives "ok".
std::string TextOf(ConstStr255Param s) { return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string(); }

}  // namespace

void ParamText(ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2, ConstStr255Param p3) {
  AlertState& state = State();
  state.params[0] = TextOf(p0);
  state.params[1] = TextOf(p1);
  state.params[2] = TextOf(p2);
  state.params[3] = TextOf(p3);
}

int16_t Alert(int16_t alertID) {
  AlertState& state = State();
  // Runs before the presenter and the texts are read, so a change the prelude makes to either
  // applies to this alert.
  if (state.prelude) state.prelude();
  if (state.presenter) return state.presenter->PresentAlert(alertID, state.params);
  Record(RecordedAlert::kAlert, alertID);
  // Scripted answers are used up only on this path: with 2 and 3 queued, three alerts return 2, 3
  // and 1.
  if (state.answers.empty()) return 1;
  int16_t item = state.answers.front();
  state.answers.pop_front();
  return item;
}

std::string GetParamText(int index) { return index >= 0 && index < 4 ? State().params[index] : std::string(); }

int16_t ShowAlert(int16_t alertID, ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2,
                  ConstStr255Param p3) {
  ParamText(p0, p1, p2, p3);
  return Alert(alertID);
}

int16_t ShowAlert(int16_t alertID, std::initializer_list<std::string> params) {
  AlertState& state = State();
  const std::string* given = params.begin();
  // The size test comes before the read: one text sets ^0 and clears the other three, and a fifth
  // is ignored.
  for (size_t i = 0; i < 4; ++i) state.params[i] = i < params.size() ? given[i] : std::string();
  return Alert(alertID);
}

void SysBeep(int16_t duration) {
  AlertState& state = State();
  if (state.presenter) {
    state.presenter->Beep(duration);
  } else {
    Record(RecordedAlert::kBeep, duration);
  }
}

void ShowHelpTopic(int32_t topic) {
  AlertState& state = State();
  if (state.presenter) {
    state.presenter->PresentHelpTopic(topic);
  } else {
    Record(RecordedAlert::kHelpTopic, topic);
  }
}

void SetAlertPresenter(AlertPresenter* presenter) { State().presenter = presenter; }
AlertPresenter* GetAlertPresenter() { return State().presenter; }

AlertPrelude SetAlertPrelude(AlertPrelude prelude) {
  const AlertPrelude before = State().prelude;
  State().prelude = prelude;
  return before;
}

// Refers to the live list, so later records and clearing show through it; copy it to keep a
// snapshot.
const std::vector<RecordedAlert>& GetRecordedAlerts() { return State().recorded; }

void ClearRecordedAlerts() { State().recorded.clear(); }

void ScriptAlertAnswer(int16_t item) { State().answers.push_back(item); }

void ClearScriptedAlertAnswers() { State().answers.clear(); }

namespace {
// Seams: no presenter; nothing recorded or scripted.
const SeamReset kAlertSeams(kToolboxSeams, [] { State() = AlertState{}; });
}  // namespace
