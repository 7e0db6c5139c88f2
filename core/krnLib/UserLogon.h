// UserLogon: logs a user on through PAM (service "kestrix", whose stack ships
// as core/krnLib/pam/kestrix and is installed as /etc/pam.d/kestrix), opens
// and closes the user's session, and keeps the PAM handle as its token. Only
// a start as another user from C++ uses it; no Java call reaches it. The
// password is wiped when replaced or destroyed and is never reported.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/krnLib/Cypher.h"
#include "core/krnLib/MString.h"

// The system's logon, behind a small interface so that tests use a fake.
class Authenticator {
 public:
  virtual ~Authenticator() = default;
  // Checks the password and the account and sets the credentials; false with
  // the system's text.
  virtual bool logon(const char* user, const SecretBytes& password, std::string& error) = 0;
  virtual bool openSession(std::string& error) = 0;
  virtual bool closeSession(std::string& error) = 0;
  // The session's environment ("NAME=value").
  virtual std::vector<std::string> environment() = 0;
};

std::unique_ptr<Authenticator> makePamAuthenticator();

class UserLogon {
 public:
  UserLogon() = default;
  UserLogon(const UserLogon&) = delete;
  UserLogon& operator=(const UserLogon&) = delete;
  virtual ~UserLogon();
  virtual bool isSame(const UserLogon& other) const { return this == &other; }
  virtual bool equals(const UserLogon& other) const;
  virtual bool notEquals(const UserLogon& other) const { return !equals(other); }

  // The account to log on (C++ only). The domain has no meaning on Linux and
  // is kept for dump.
  void setUser(const char* user, const SecretBytes& password, const char* domain = "");
  bool logonAsUser();
  bool loadProfile();
  bool unloadProfile();
  Authenticator* token() const { return fToken.get(); }
  const MString& userName() const { return fUserName; }
  const MString& account() const { return fAccount; }
  void dump(const char* title, int32_t indent, std::ostream& out) const;

 private:
  int32_t fStatus = 0;
  std::unique_ptr<Authenticator> fToken;
  int32_t fLogonType = 4;  // batch
  SecretBytes fPassword;
  MString fAccount, fUserName, fDomain;
  bool fLoggedOn = false;
  bool fProfileLoaded = false;
};

namespace krn::test {
// Makes the authenticator of every logon; an empty function restores PAM.
void setAuthenticatorFactory(std::function<std::unique_ptr<Authenticator>()> factory);
}  // namespace krn::test
