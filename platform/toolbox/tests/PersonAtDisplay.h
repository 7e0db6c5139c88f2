// A person at the display, as the alerts see one: an installed presenter
// (the program then knows that someone answers its questions) that answers
// each alert with the next of the given items, and 1 once they are used up.
// The alerts it was shown are kept, oldest first.
#pragma once

#include "platform/toolbox/Alerts.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PersonAtDisplay : public AlertPresenter {
 public:
  explicit PersonAtDisplay(std::vector<int16_t> answers = {})
      : fAnswers(std::move(answers)), fPrevious(GetAlertPresenter()) {
    SetAlertPresenter(this);
  }
  ~PersonAtDisplay() override { SetAlertPresenter(fPrevious); }
  PersonAtDisplay(const PersonAtDisplay&) = delete;
  PersonAtDisplay& operator=(const PersonAtDisplay&) = delete;

  // The answers of the alerts still to come.
  void Answer(std::vector<int16_t> answers) { fAnswers.insert(fAnswers.end(), answers.begin(), answers.end()); }

  int16_t PresentAlert(int16_t alertID, const std::string (&params)[4]) override {
    shown.push_back({alertID, params[0]});
    if (fNext < fAnswers.size()) return fAnswers[fNext++];
    return 1;
  }
  void Beep(int16_t) override {}
  void PresentHelpTopic(int32_t) override {}

  struct Shown {
    int16_t id;
    std::string param0;  // ^0: the document's title of a save question
  };
  std::vector<Shown> shown;

 private:
  std::vector<int16_t> fAnswers;
  size_t fNext = 0;
  AlertPresenter* fPrevious;
};
