/*
 * Logs a user on through an authenticator, PAM unless a factory supplies another, and opens and
 * closes that user's session. UserLogon stores the credentials first; logonAsUser then creates an
 * authenticator and keeps it as the token only when the logon succeeds. Loading and unloading the
 * profile open and close a session on that token, so a logon has to come first. Failures set the
 * status to -1 and are logged with the authenticator's error text, except that an empty user name
 * is logged without touching the status.
 */
#include "core/krnLib/UserLogon.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <ostream>

#include "core/krnLib/KrnTerminate.h"
#include "core/krnLib/LogError.h"

namespace {

// One PAM transaction: logon starts it and the destructor ends it, so the handle remains usable
// for the session calls and the environment in between. fLast holds the latest result because
// pam_strerror and pam_end both need it.
class PamAuthenticator : public Authenticator {
 public:
  ~PamAuthenticator() override {
    // The handle is null when logon was not called, and then there is nothing to end.
    if (fHandle) pam_end(fHandle, fLast);
  }

  bool logon(const char* user, const SecretBytes& password, std::string& error) override {
    fPassword = password;
    // converse copies the password with strdup, which needs the closing zero byte.
    fPassword.push_back(0);
    // PAM hands `this` back to converse, so the object must stay at the same address until
    // pam_end.
    pam_conv conversation{&PamAuthenticator::converse, this};
    fLast = pam_start("kestrix", user, &conversation, &fHandle);
    if (fLast != PAM_SUCCESS) {
      error = pam_strerror(fHandle, fLast);
      return false;
    }
    // The order matters: the password is checked first, then whether the account may be used now,
    // and only then are credentials set. A failure at any step returns with the handle still open,
    // for the destructor to end.
    for (auto step : {&pam_authenticate, &pam_acct_mgmt}) {
      fLast = step(fHandle, 0);
      if (fLast != PAM_SUCCESS) {
        error = pam_strerror(fHandle, fLast);
        return false;
      }
    }
    fLast = pam_setcred(fHandle, PAM_ESTABLISH_CRED);
    if (fLast != PAM_SUCCESS) {
      error = pam_strerror(fHandle, fLast);
      return false;
    }
    return true;
  }

  bool openSession(std::string& error) override {
    // Without a handle PAM is not called; the call fails with PAM_SYSTEM_ERR instead.
    fLast = fHandle ? pam_open_session(fHandle, 0) : PAM_SYSTEM_ERR;
    if (fLast != PAM_SUCCESS) error = pam_strerror(fHandle, fLast);
    return fLast == PAM_SUCCESS;
  }

  bool closeSession(std::string& error) override {
    fLast = fHandle ? pam_close_session(fHandle, 0) : PAM_SYSTEM_ERR;
    if (fLast != PAM_SUCCESS) error = pam_strerror(fHandle, fLast);
    return fLast == PAM_SUCCESS;
  }

  std::vector<std::string> environment() override {
    std::vector<std::string> out;
    // PAM passes ownership of the list and its strings to the caller, so each string is freed once
    // copied, and the array last. A null list gives an empty result.
    char** list = fHandle ? pam_getenvlist(fHandle) : nullptr;
    for (char** p = list; p && *p; ++p) {
      out.emplace_back(*p);
      std::free(*p);
    }
    std::free(list);
    return out;
  }

 private:
  // Answers PAM's password prompts with the password.
  static int converse(int n, const pam_message** messages, pam_response** responses, void* self) {
    auto* me = static_cast<PamAuthenticator*>(self);
    // PAM frees the answers and their strings with free, so both must come from malloc-style
    // allocation. calloc also leaves a null answer for messages that are not prompts.
    auto* answers = static_cast<pam_response*>(std::calloc(size_t(n), sizeof(pam_response)));
    if (!answers) return PAM_BUF_ERR;
    for (int i = 0; i < n; ++i) {
      if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF || messages[i]->msg_style == PAM_PROMPT_ECHO_ON) {
        answers[i].resp = strdup(reinterpret_cast<const char*>(me->fPassword.data()));
      }
    }
    *responses = answers;
    return PAM_SUCCESS;
  }

  pam_handle_t* fHandle = nullptr;
  int fLast = PAM_SUCCESS;
  SecretBytes fPassword;
};

std::mutex& factoryLock() {
  static std::mutex lock;
  return lock;
}
std::function<std::unique_ptr<Authenticator>()>& factory() {
  static std::function<std::unique_ptr<Authenticator>()> f;
  return f;
}

std::unique_ptr<Authenticator> newAuthenticator() {
  std::lock_guard<std::mutex> hold(factoryLock());
  // The factory runs while factoryLock is held, so it must not call setAuthenticatorFactory
  // itself. An empty function selects PAM.
  return factory() ? factory()() : makePamAuthenticator();
}

void reportWith(const char* method, const char* key, const MString& user, const std::string& systemText) {
  LogError("UserLogon", method).setKey(key).addParam(user.c_str()).logOSError(systemText.c_str());
}

}  // namespace

std::unique_ptr<Authenticator> makePamAuthenticator() { return std::make_unique<PamAuthenticator>(); }

namespace krn::test {
void setAuthenticatorFactory(std::function<std::unique_ptr<Authenticator>()> f) {
  std::lock_guard<std::mutex> hold(factoryLock());
  factory() = std::move(f);
}
}  // namespace krn::test

UserLogon::~UserLogon() {
  // Runs before the members are destroyed, so the token still exists to close its session.
  if (fProfileLoaded) unloadProfile();
}

// Only stores the credentials; they are used at the next logonAsUser.
void UserLogon::setUser(const char* user, const SecretBytes& password, const char* domain) {
  fUserName = user;
  fAccount = user;
  fDomain = domain;
  fPassword = password;  // the old buffer is wiped as it is freed
}

bool UserLogon::equals(const UserLogon& o) const {
  // Tokens are compared by identity, so two separate logons of one user differ. The password and
  // the status do not count.
  return fToken == o.fToken && fLogonType == o.fLogonType && fLoggedOn == o.fLoggedOn &&
         fProfileLoaded == o.fProfileLoaded && fAccount == o.fAccount && fUserName == o.fUserName &&
         fDomain == o.fDomain;
}

bool UserLogon::logonAsUser() {
  // Refused before anything changes, so an earlier token and its status remain.
  if (fUserName.isEmpty()) {
    KRN_REPORT("User must be defined to logon.");
    LogError("UserLogon", "logonAsUser").setKey("ERR_NoUserAccount").logAppError();
    return false;
  }
  auto token = newAuthenticator();
  std::string error;
  if (!token->logon(fUserName.c_str(), fPassword, error)) {
    fStatus = -1;
    fLoggedOn = false;
    // A failed logon also drops the token of an earlier successful one.
    fToken.reset();
    reportWith("logonAsUser", "ERR_LogonUser", fUserName, error);
    return false;
  }
  fToken = std::move(token);
  fStatus = 0;
  fLoggedOn = true;
  return true;
}

bool UserLogon::loadProfile() {
  std::string error;
  if (!fToken || !fToken->openSession(error)) {
    fStatus = -1;
    // Without a token openSession was not called and error is empty, so a fixed text is logged.
    reportWith("loadProfile", "ERR_ProfileNotLoaded", fUserName, fToken ? error : "no logon");
    return false;
  }
  fStatus = 0;
  fProfileLoaded = true;
  return true;
}

bool UserLogon::unloadProfile() {
  // Having nothing to unload counts as success and leaves the status alone.
  if (!fProfileLoaded || !fToken) return true;
  std::string error;
  // On failure fProfileLoaded stays true, so a later call or the destructor tries again.
  if (!fToken->closeSession(error)) {
    fStatus = -1;
    reportWith("unloadProfile", "ERR_ProfileNotUnloaded", fUserName, error);
    return false;
  }
  fStatus = 0;
  fProfileLoaded = false;
  return true;
}

// Writes the account, the logon state and the status, but not the password. A negative indent
// counts as no padding.
void UserLogon::dump(const char* title, int32_t indent, std::ostream& out) const {
  std::string pad(size_t(indent > 0 ? indent : 0), ' ');
  const char* type = fLogonType == 2 ? "LOGON32_LOGON_INTERACTIVE"
                     : fLogonType == 4 ? "LOGON32_LOGON_BATCH"
                     : fLogonType == 5 ? "LOGON32_LOGON_SERVICE"
                                       : "Unknown";
  out << '\n' << pad << "Object type: UserLogon\n";
  // The rule shrinks as the indent grows, so it ends at column 75: an indent of 4 leaves 71
  // dashes, and 75 or more leaves none.
  out << pad << std::string(size_t(75 - indent > 0 ? 75 - indent : 0), '-') << '\n';
  if (title && *title) out << pad << title << '\n';
  out << pad << "Account:        " << fAccount << '\n';
  out << pad << "User Name:      " << fUserName << '\n';
  out << pad << "domain:         " << fDomain << '\n';
  out << '\n';
  out << pad << "Logon Type:     " << type << '\n';
  out << pad << "Logged On:      " << (fLoggedOn ? "True" : "False") << '\n';
  out << pad << "Profile Loaded: " << (fProfileLoaded ? "True" : "False") << '\n';
  out << '\n';
  out << pad << "Status:         " << (fStatus != 0 ? "Failed" : "Succeeded") << '\n';
  out << '\n';
}
