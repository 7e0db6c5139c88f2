// Alerts, beeps and help topics. A display installs a presenter that shows
// them; without one (no screen: tests, the automation server) every request
// is recorded instead, so that callers can be checked.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// The four parameter texts ^0 .. ^3 of the next alert; null means empty.
void ParamText(ConstStr255Param p0, ConstStr255Param p1 = nullptr, ConstStr255Param p2 = nullptr,
               ConstStr255Param p3 = nullptr);

// Parameter text `index` (0 .. 3) as ParamText set it; empty otherwise.
std::string GetParamText(int index);

// Shows alert `alertID` of the resource file with the current parameter
// texts and answers the item the user chose (1 when nobody can choose).
int16_t Alert(int16_t alertID);
// ParamText, then Alert.
int16_t ShowAlert(int16_t alertID, ConstStr255Param p0 = nullptr, ConstStr255Param p1 = nullptr,
                  ConstStr255Param p2 = nullptr, ConstStr255Param p3 = nullptr);
// Alert with the parameter texts ^0 .. ^3 whole, however long (ParamText
// keeps 255 characters of each): a name and what follows it are never cut.
// Texts not given are empty.
int16_t ShowAlert(int16_t alertID, std::initializer_list<std::string> params);

void SysBeep(int16_t duration);
void ShowHelpTopic(int32_t topic);

class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  // params are the four parameter texts (Mac Roman bytes).
  virtual int16_t PresentAlert(int16_t alertID, const std::string (&params)[4]) = 0;
  virtual void Beep(int16_t duration) = 0;
  virtual void PresentHelpTopic(int32_t topic) = 0;
};

// Installs the presenter (not owned); null returns to recording.
void SetAlertPresenter(AlertPresenter* presenter);
// The installed presenter, null while recording.
AlertPresenter* GetAlertPresenter();

// Run before each alert is shown (or recorded): what must not wait for the
// person who answers it (another program waiting for the program's answer).
// Null: nothing. Answers the one it replaces.
using AlertPrelude = void (*)();
AlertPrelude SetAlertPrelude(AlertPrelude prelude);

struct RecordedAlert {
  enum Kind { kAlert, kBeep, kHelpTopic };
  Kind kind = kAlert;
  int32_t id = 0;             // alert id, beep duration or help topic
  std::string params[4];      // the parameter texts of an alert
};

// Answers that a test scripts for the next alerts shown while no presenter
// is installed, used in order: each answers one alert (which is recorded
// all the same). Without a scripted answer an alert answers 1.
void ScriptAlertAnswer(int16_t item);
void ClearScriptedAlertAnswers();

// What was asked for while no presenter was installed, oldest first.
const std::vector<RecordedAlert>& GetRecordedAlerts();
void ClearRecordedAlerts();
