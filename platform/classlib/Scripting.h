// Scripting in the class library: the objects scripts reach through object
// specifiers, their properties and elements, the core suite's events and
// the application's table of events that become script commands.
//
// Resolution. A specifier is resolved from the root object (the
// application) outwards in: the null container is the root; an element is
// taken from its container by position (1 the first, -1 the last) or by
// name; a property names the container's object and the property code.
// Nothing found, or an element asked of a property, is errAENoSuchObject
// (-1728); a damaged specifier answers ReadObjSpecifier's error.
//
// Events (InstallScriptingHandlers, run by the application's start-up):
//   'core'/'getd'  '----' a specifier. A property: its value, coerced to
//                  'rtyp' when the event asks for a type (errAECoercionFail
//                  -1700 when it cannot be); an object: its specifier.
//   'core'/'setd'  '----' a property, 'data' the value. The set runs as a
//                  TSetPropertyCommand with the number and flags the object's
//                  GetPropertyInfo gives (undoable when the old value could
//                  be read).
//   'core'/'crel'  'kocl' the class; the container is 'insh' when given,
//                  else the root; the container's CreateElement.
//   'core'/'cnte'  '----' the container, 'kocl' the class: the count.
// A missing required parameter is errAEDescNotFound (-1701); a property
// the object does not know is errAENoSuchObject (-1728); an event nobody
// handles is errAEEventNotHandled (-1708). Errors travel in the reply's
// 'errn'; a failure in words (CFailureInWords) also puts its words in
// 'errs', and a refused value (a failure with one of the validation codes
// as its message) the reason.
//
// Script commands: InstallScriptCommand maps an event (class, id) to a
// command number that goes to the root's DoScriptCommand with the event
// and its reply; what the root does not handle goes on to the object the
// event's direct object names.
#pragma once

#include "platform/classlib/TCommand.h"
#include "platform/classlib/TEventHandler.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/ObjectSpecifiers.h"

#include <string>
#include <utility>

class TDocument;

// The class library's set-data command.
constexpr CommandNumber cSetProperty = 215;

// The name property of documents and the application.
inline constexpr DescType pName = FourCharCode("pnam");

// Validation codes: why a value was refused, by an entry field
// (TEditText.h) or a script setting a property.
constexpr int16_t kValidValue = 0;
constexpr int16_t kInvalidDate = 1;
constexpr int16_t kValueTooSmall = 2;
constexpr int16_t kValueTooLarge = 3;
constexpr int16_t kNonNumericCharacters = 4;

// Raises the failure of a refused value: paramErr with the field's
// validation code (kValueTooSmall, kValueTooLarge) as its message.
[[noreturn]] void FailValidation(int16_t code);

// A failure that says in words what failed and why, for a script to hear
// as its reply's error text ('errs') beside the error: what the person
// would read in an alert, said where nobody is asked.
class CFailureInWords : public Failure {
 public:
  CFailureInWords(OSErr error, int32_t message, std::string words)
      : Failure(error, message), fWords(std::move(words)) {}
  const std::string& GetWords() const { return fWords; }

 private:
  std::string fWords;
};

// Raises a CFailureInWords; `words` in the program's text (Mac Roman).
[[noreturn]] void RaiseFailureInWords(OSErr error, int32_t message, std::string words);

struct ScriptPropertyInfo {
  CommandNumber command = cSetProperty;
  bool canUndo = false;
  bool causesChange = false;
  TDocument* notify = nullptr;  // the document whose change count moves
};

class MScriptableObject {
 public:
  virtual ~MScriptableObject() = default;

  virtual DescType GetObjectClass() const = 0;
  // Both answer errAEEventNotHandled for a property the object does not
  // handle itself, which leaves it to the default handling of the caller.
  // SetProperty may also raise (a refused value).
  virtual OSErr GetProperty(AEDesc& reply, DescType property) const;
  virtual OSErr SetProperty(const AEDesc& value, DescType property);
  // How setting the property runs as a command (cSetProperty, not
  // undoable, no change by default).
  virtual void GetPropertyInfo(DescType property, ScriptPropertyInfo& info) const;

  // Elements of a class: their count, one by position (1-based; nil above
  // the count), one by name (the first whose 'pnam' reads as the name, case
  // ignored; nil when none).
  virtual int32_t CountElements(DescType elementClass) const;
  virtual MScriptableObject* GetElement(DescType elementClass, int32_t index) const;
  virtual MScriptableObject* GetElementByName(DescType elementClass, ConstStr255Param name) const;
  // A create-element event with this object as the container.
  virtual OSErr CreateElement(const AppleEvent& event, AppleEvent& reply);
  // A command of the application's event table; the base passes it to
  // the object its direct object names, when that is another object, and
  // otherwise raises errAEEventNotHandled.
  virtual void DoScriptCommand(CommandNumber command, const AppleEvent& event, AppleEvent& reply);
};

// What a specifier names: an object, and a property of it when property is
// not 0.
struct ScriptToken {
  MScriptableObject* object = nullptr;
  DescType property = 0;
};
OSErr ResolveObjectSpecifier(const AEDesc& specifier, MScriptableObject& root, ScriptToken* token);

// Installs the core suite's handlers over the root object and the event
// table's handlers (InstallScriptCommand) that reach it.
void InstallScriptingHandlers(MScriptableObject& root);
void InstallScriptCommand(AEEventClass eventClass, AEEventID eventID, CommandNumber command);

// Sets a property as a command: DoIt stores the value, UndoIt the value
// read before (only when it could be read).
class TSetPropertyCommand : public TCommand {
  CL_DECLARE_CLASS(TSetPropertyCommand, TCommand)

 public:
  TSetPropertyCommand() = default;
  void ISetPropertyCommand(MScriptableObject* object, DescType property, const AEDesc& value);
  // Whether the value before the set could be read (and so restored).
  bool CanRestore() const { return fOldValue.descriptorType != typeNull; }
  void DoIt() override;
  void UndoIt() override;

 private:
  MScriptableObject* fObject = nullptr;
  DescType fProperty = 0;
  AEDesc fValue;
  AEDesc fOldValue;
};
