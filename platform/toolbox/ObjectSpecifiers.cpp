/*
 * Builds object specifier records and takes them apart again, one level at a time. The three
 * shorthand builders each make the key data for their form and hand over to CreateObjSpecifier,
 * which puts the four items into one record. ReadObjSpecifier does the reverse, and a caller
 * follows a nested specifier by passing the container it got back in again until that is the null
 * descriptor. Both directions fill a local value first, so a failed call leaves the caller's
 * output as it was.
 */
#include "platform/toolbox/ObjectSpecifiers.h"

#include "platform/toolbox/ByteOrder.h"

namespace {

// type is the descriptor type of the item, value the code stored in it. The bytes go in host
// order, which ReadCode relies on when it reads them back.
OSErr PutType(AEDesc& record, AEKeyword key, DescType type, DescType value) {
  uint8_t b[4];
  bytes::PutHost32(b, value);
  return AEPutKeyPtr(&record, key, type, b, 4);
}

// A four-character code held by a 'type' or 'enum' item.
OSErr ReadCode(const AEDesc& record, AEKeyword key, DescType* code) {
  AEDesc item;
  // The wild card takes the item in whatever type it has, so the check of type and size below
  // decides, not a coercion.
  if (AEGetKeyDesc(&record, key, typeWildCard, &item) != noErr) return errAEDescNotFound;
  if ((item.descriptorType != typeType && item.descriptorType != typeEnumerated) || item.data.size() != 4)
    return errAECoercionFail;
  *code = bytes::GetHost32(item.data.data());
  return noErr;
}

}  // namespace

OSErr CreateObjSpecifier(DescType desiredClass, const AEDesc& container, DescType keyForm, const AEDesc& keyData,
                         AEDesc* result) {
  if (!result) return paramErr;
  if (container.descriptorType != typeNull && container.descriptorType != typeObjectSpecifier) return paramErr;
  AEDesc record;
  AECreateList(nullptr, 0, true, &record);
  // A specifier is an ordinary keyed record apart from its descriptor type, so it is created as a
  // record and retyped here.
  record.descriptorType = typeObjectSpecifier;
  if (OSErr err = PutType(record, keyAEDesiredClass, typeType, desiredClass)) return err;
  if (OSErr err = AEPutKeyDesc(&record, keyAEContainer, &container)) return err;
  if (OSErr err = PutType(record, keyAEKeyForm, typeEnumerated, keyForm)) return err;
  if (OSErr err = AEPutKeyDesc(&record, keyAEKeyData, &keyData)) return err;
  *result = std::move(record);
  return noErr;
}

OSErr CreatePropertySpecifier(const AEDesc& container, DescType property, AEDesc* result) {
  uint8_t b[4];
  bytes::PutHost32(b, property);
  AEDesc key;
  AECreateDesc(typeType, b, 4, &key);
  return CreateObjSpecifier(cProperty, container, formPropertyID, key, result);
}

OSErr CreateIndexSpecifier(const AEDesc& container, DescType elementClass, int32_t index, AEDesc* result) {
  AEDesc key;
  AECreateLongDesc(index, &key);
  return CreateObjSpecifier(elementClass, container, formAbsolutePosition, key, result);
}

OSErr CreateNameSpecifier(const AEDesc& container, DescType elementClass, ConstStr255Param name, AEDesc* result) {
  AEDesc key;
  AECreateTextDesc(name, &key);
  return CreateObjSpecifier(elementClass, container, formName, key, result);
}

OSErr ReadObjSpecifier(const AEDesc& specifier, ObjectSpecifierParts* parts) {
  if (!parts) return paramErr;
  if (specifier.descriptorType != typeObjectSpecifier) return errAECoercionFail;
  ObjectSpecifierParts p;
  if (OSErr err = ReadCode(specifier, keyAEDesiredClass, &p.desiredClass)) return err;
  if (AEGetKeyDesc(&specifier, keyAEContainer, typeWildCard, &p.container) != noErr) return errAEDescNotFound;
  if (p.container.descriptorType != typeNull && p.container.descriptorType != typeObjectSpecifier)
    return errAECoercionFail;
  if (OSErr err = ReadCode(specifier, keyAEKeyForm, &p.keyForm)) return err;
  AEDesc key;
  // The key data is fetched before the form is judged, so a missing item answers errAEDescNotFound
  // even when the form is unknown too.
  if (AEGetKeyDesc(&specifier, keyAEKeyData, typeWildCard, &key) != noErr) return errAEDescNotFound;
  switch (p.keyForm) {
    case formPropertyID:
      if ((key.descriptorType != typeType && key.descriptorType != typeEnumerated) || key.data.size() != 4)
        return errAECoercionFail;
      p.property = bytes::GetHost32(key.data.data());
      break;
    case formAbsolutePosition:
      if (OSErr err = AEGetLong(key, &p.index)) return err;
      if (p.index == 0) return errAENoSuchObject;
      break;
    case formName:
      if (key.descriptorType != typeChar) return errAECoercionFail;
      if (OSErr err = AEGetPString(key, p.name, 255)) return err;
      break;
    default:
      return errAEBadKeyForm;
  }
  *parts = std::move(p);
  return noErr;
}
