/*
 * Answers scripting events by walking an object specifier from a root object down to a
 * ScriptToken, an object plus a property code that is 0 when the object itself is meant. The get,
 * set, create and count handlers resolve their target this way and then call the virtual methods
 * of MScriptableObject, whose defaults here refuse or report nothing. Setting a property goes
 * through TSetPropertyCommand, which keeps the old value for undo. The handlers share one root
 * pointer, which InstallScriptingHandlers sets before it installs them. Guarded turns failures
 * raised while setting, creating or running a script command into error codes and reply text.
 */
#include "platform/classlib/Scripting.h"

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/TextUtils.h"

#include <cstring>
#include <memory>
#include <string>

// The pair matters: Guarded adds its "too small" or "too large" text only when the error is
// paramErr and the message is one of those two codes.
void FailValidation(int16_t code) { RaiseFailure(paramErr, code); }

void RaiseFailureInWords(OSErr error, int32_t message, std::string words) {
  throw CFailureInWords(error, message, std::move(words));
}

// ---- default answers ------------------------------------------------------------

OSErr MScriptableObject::GetProperty(AEDesc&, DescType) const { return errAEEventNotHandled; }

// PropertyError turns this code into errAENoSuchObject for the get and set handlers, so an
// override should keep it for properties it does not know.
OSErr MScriptableObject::SetProperty(const AEDesc&, DescType) { return errAEEventNotHandled; }

void MScriptableObject::GetPropertyInfo(DescType, ScriptPropertyInfo& info) const { info = ScriptPropertyInfo{}; }

int32_t MScriptableObject::CountElements(DescType) const { return 0; }

MScriptableObject* MScriptableObject::GetElement(DescType, int32_t) const { return nullptr; }

// Searches by reading pName from each element in index order, starting at 1, so the first of
// several equal names wins. Elements that are null, or whose name cannot be read as text, are
// skipped. The comparison ignores case but respects diacritical marks.
MScriptableObject* MScriptableObject::GetElementByName(DescType elementClass, ConstStr255Param name) const {
  const int32_t count = CountElements(elementClass);
  for (int32_t i = 1; i <= count; ++i) {
    MScriptableObject* element = GetElement(elementClass, i);
    AEDesc value;
    if (!element || element->GetProperty(value, pName) != noErr) continue;
    Str255 text;
    if (AEGetPString(value, text, 255) == noErr && EqualString(text, name, false, true)) return element;
  }
  return nullptr;
}

OSErr MScriptableObject::CreateElement(const AppleEvent&, AppleEvent&) { return errAEEventNotHandled; }

// ---- resolution ---------------------------------------------------------------------

namespace {

// Recurses to the outermost container first, then picks one property or element at each level on
// the way back. A null descriptor ends the chain and stands for the root.
OSErr Resolve(const AEDesc& specifier, MScriptableObject& root, ScriptToken* token, int depth) {
  if (specifier.descriptorType == typeNull) {
    *token = ScriptToken{&root, 0};
    return noErr;
  }
  // Bounds the recursion on deeply nested input. The null test comes first, so a chain of exactly
  // kMaxSpecifierDepth specifiers still resolves.
  if (depth >= kMaxSpecifierDepth) return errAENoSuchObject;
  ObjectSpecifierParts parts;
  if (OSErr err = ReadObjSpecifier(specifier, &parts)) return err;
  ScriptToken container;
  if (OSErr err = Resolve(parts.container, root, &container, depth + 1)) return err;
  // A property holds a value, not elements.
  if (container.property != 0) return errAENoSuchObject;
  MScriptableObject* owner = container.object;
  switch (parts.keyForm) {
    case formPropertyID:
      *token = ScriptToken{owner, parts.property};
      return noErr;
    case formAbsolutePosition: {
      const int32_t count = owner->CountElements(parts.desiredClass);
      int32_t index = parts.index;
      // Negative positions count from the end: with 5 elements, -1 gives 5 + 1 - 1 = 5, the last,
      // and -6 gives 0, which the range check below refuses along with a plain 0.
      if (index < 0) index = count + 1 + index;
      if (index < 1 || index > count) return errAENoSuchObject;
      MScriptableObject* element = owner->GetElement(parts.desiredClass, index);
      if (!element) return errAENoSuchObject;
      *token = ScriptToken{element, 0};
      return noErr;
    }
    case formName: {
      MScriptableObject* element = owner->GetElementByName(parts.desiredClass, parts.name);
      if (!element) return errAENoSuchObject;
      *token = ScriptToken{element, 0};
      return noErr;
    }
    default:
      return errAEBadKeyForm;
  }
}

// A property an object does not know is no object at all.
OSErr PropertyError(OSErr err) { return err == errAEEventNotHandled ? OSErr(errAENoSuchObject) : err; }

// Not owned. It stays null until InstallScriptingHandlers runs, and ResolveDirect relies on it
// being set.
MScriptableObject* gScriptRoot = nullptr;

// Runs a handler's body, turning a failure into the reply's error; a
// failure in words, and a refused value, also say why.
OSErr Guarded(AppleEvent* reply, const std::function<OSErr()>& body) {
  try {
    return body();
  } catch (const Failure& failure) {
    const int32_t message = failure.GetMessage();
    if (const auto* said = dynamic_cast<const CFailureInWords*>(&failure); reply && said) {
      AEPutKeyPtr(reply, keyErrorString, typeChar, said->GetWords().data(), Size(said->GetWords().size()));
    } else if (reply && failure.GetError() == paramErr && (message == kValueTooSmall || message == kValueTooLarge)) {
      const std::string text = message == kValueTooSmall ? "The value is too small." : "The value is too large.";
      AEPutKeyPtr(reply, keyErrorString, typeChar, text.data(), Size(text.size()));
    }
    // A failure may carry noErr; returning that would tell the sender the event had succeeded.
    return failure.GetError() != noErr ? failure.GetError() : OSErr(errAEEventNotHandled);
  }
}

// A missing direct object is an error, whereas one that is present but null resolves to the root.
OSErr ResolveDirect(const AppleEvent& event, ScriptToken* token) {
  AEDesc direct;
  if (AEGetParamDesc(&event, keyDirectObject, typeWildCard, &direct) != noErr) return errAEDescNotFound;
  return ResolveObjectSpecifier(direct, *gScriptRoot, token);
}

OSErr ReadClass(const AppleEvent& event, DescType* elementClass) {
  AEDesc d;
  if (AEGetParamDesc(&event, keyAEObjectClass, typeWildCard, &d) != noErr) return errAEDescNotFound;
  // The size check guards the four-byte read below.
  if ((d.descriptorType != typeType && d.descriptorType != typeEnumerated) || d.data.size() != 4)
    return errAECoercionFail;
  *elementClass = bytes::GetHost32(d.data.data());
  return noErr;
}

OSErr HandleGetData(const AppleEvent* event, AppleEvent* reply) {
  ScriptToken token;
  if (OSErr err = ResolveDirect(*event, &token)) return err;
  AEDesc value;
  if (token.property == 0) {
    // The object itself: the specifier that named it.
    AEGetParamDesc(event, keyDirectObject, typeWildCard, &value);
  } else if (OSErr err = PropertyError(token.object->GetProperty(value, token.property))) {
    return err;
  }
  // The requested type is optional. When it is given, a failed coercion ends the event before any
  // value is put in the reply.
  AEDesc requested;
  if (AEGetParamDesc(event, keyAERequestedType, typeWildCard, &requested) == noErr) {
    if ((requested.descriptorType != typeType && requested.descriptorType != typeEnumerated) ||
        requested.data.size() != 4)
      return errAECoercionFail;
    AEDesc coerced;
    if (OSErr err = AECoerceDesc(&value, bytes::GetHost32(requested.data.data()), &coerced)) return err;
    value = std::move(coerced);
  }
  return reply ? AEPutParamDesc(reply, keyDirectObject, &value) : OSErr(noErr);
}

OSErr HandleSetData(const AppleEvent* event, AppleEvent* reply) {
  ScriptToken token;
  if (OSErr err = ResolveDirect(*event, &token)) return err;
  if (token.property == 0) return errAENoSuchObject;
  AEDesc value;
  if (AEGetParamDesc(event, keyAEData, typeWildCard, &value) != noErr) return errAEDescNotFound;
  return Guarded(reply, [&] {
    ScriptPropertyInfo info;
    token.object->GetPropertyInfo(token.property, info);
    // The object to be notified of the change also serves as the command's context, with the
    // application as fallback.
    TEventHandler* context = info.notify ? static_cast<TEventHandler*>(info.notify) : gApplication;
    auto command = std::make_unique<TSetPropertyCommand>();
    command->ISetPropertyCommand(token.object, token.property, value);
    // Undo needs both the property's consent and an old value to go back to, so
    // ISetPropertyCommand, which reads that value, has to run first.
    command->ICommand(info.command, context, info.canUndo && command->CanRestore(), info.causesChange);
    command->SetChangedDocument(info.notify);
    if (gApplication) {
      // release() gives up ownership here. Without an application the command is destroyed when
      // this body ends, so nothing remains to undo.
      gApplication->PerformCommand(command.release());
    } else {
      command->Perform();
    }
    return noErr;
  });
}

OSErr HandleCreateElement(const AppleEvent* event, AppleEvent* reply) {
  DescType elementClass = 0;
  if (OSErr err = ReadClass(*event, &elementClass)) return err;
  // Without an insertion location the new element is created in the root.
  ScriptToken container{gScriptRoot, 0};
  AEDesc where;
  if (AEGetParamDesc(event, keyAEInsertHere, typeWildCard, &where) == noErr) {
    if (OSErr err = ResolveObjectSpecifier(where, *gScriptRoot, &container)) return err;
    if (container.property != 0) return errAENoSuchObject;
  }
  // CreateElement takes its reply by reference, so this stands in when the sender wants none, and
  // its contents are dropped.
  AppleEvent scratch;
  return Guarded(reply, [&] { return container.object->CreateElement(*event, reply ? *reply : scratch); });
}

OSErr HandleCountElements(const AppleEvent* event, AppleEvent* reply) {
  DescType elementClass = 0;
  if (OSErr err = ReadClass(*event, &elementClass)) return err;
  ScriptToken token;
  if (OSErr err = ResolveDirect(*event, &token)) return err;
  if (token.property != 0) return errAENoSuchObject;
  const int32_t count = token.object->CountElements(elementClass);
  return reply ? AEPutParamPtr(reply, keyDirectObject, typeSInt32, &count, 4) : OSErr(noErr);
}

}  // namespace

OSErr ResolveObjectSpecifier(const AEDesc& specifier, MScriptableObject& root, ScriptToken* token) {
  if (!token) return paramErr;
  return Resolve(specifier, root, token, 0);
}

// Keeps the address of root, which must therefore outlive the installed handlers. A second call
// redirects script commands installed earlier too, since they read the pointer when they run.
void InstallScriptingHandlers(MScriptableObject& root) {
  gScriptRoot = &root;
  AEInstallEventHandler(kAECoreSuite, kAEGetData, HandleGetData);
  AEInstallEventHandler(kAECoreSuite, kAESetData, HandleSetData);
  AEInstallEventHandler(kAECoreSuite, kAECreateElement, HandleCreateElement);
  AEInstallEventHandler(kAECoreSuite, kAECountElements, HandleCountElements);
}

void InstallScriptCommand(AEEventClass eventClass, AEEventID eventID, CommandNumber command) {
  // The command number is captured by value because the handler runs after this function has
  // returned.
  AEInstallEventHandler(eventClass, eventID, [command](const AppleEvent* event, AppleEvent* reply) -> OSErr {
    if (!gScriptRoot) return errAEEventNotHandled;
    AppleEvent scratch;
    return Guarded(reply, [&] {
      gScriptRoot->DoScriptCommand(command, *event, reply ? *reply : scratch);
      return OSErr(noErr);
    });
  });
}

// ---- the set-data command ------------------------------------------------------------

void TSetPropertyCommand::ISetPropertyCommand(MScriptableObject* object, DescType property, const AEDesc& value) {
  FailNIL(object);
  fObject = object;
  fProperty = property;
  fValue = value;
  // A property that can be set but not read leaves an empty old value, even if the failed read had
  // partly filled it.
  if (object->GetProperty(fOldValue, property) != noErr) fOldValue = AEDesc{};
}

// A refusal becomes a raised failure, with an unknown property reported as errAENoSuchObject.
void TSetPropertyCommand::DoIt() { FailOSErr(PropertyError(fObject->SetProperty(fValue, fProperty))); }

void TSetPropertyCommand::UndoIt() {
  if (!CanRestore()) return;
  FailOSErr(PropertyError(fObject->SetProperty(fOldValue, fProperty)));
}

// A command whose direct object names another object goes to that object
// (a document's own commands reach the document); one left with its
// addressee is not handled.
void MScriptableObject::DoScriptCommand(CommandNumber command, const AppleEvent& event, AppleEvent& reply) {
  ScriptToken token;
  // The test against this ends the forwarding: the root passes the event to a document, which
  // resolves the same specifier, finds itself and falls through to the failure below. A specifier
  // naming a property is not forwarded.
  if (gScriptRoot && ResolveDirect(event, &token) == noErr && token.object && token.object != this && !token.property) {
    token.object->DoScriptCommand(command, event, reply);
    return;
  }
  RaiseFailure(errAEEventNotHandled);
}
