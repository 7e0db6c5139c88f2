// Object specifiers: descriptors that name an object inside a program, as
// scripts and the program's own set-data events address them.
//
// An object specifier is a record of type 'obj ' with four keyed items:
//   'want'  'type'  the class of the object named ('prop' for a property)
//   'from'  the container: another object specifier, or the null
//           descriptor for the application itself
//   'form'  'enum'  how the object is picked from its container:
//           'prop'  a property; 'seld' is its code ('type')
//           'indx'  an element by position; 'seld' a number, 1 the first,
//                   -1 the last
//           'name'  an element by name; 'seld' its text ('TEXT')
//   'seld'  the key data of the form
// Specifiers arrive from other processes: reading one checks each item's
// presence (errAEDescNotFound), its type and size (errAECoercionFail) and
// the form (errAEBadKeyForm); containers nest at most kMaxSpecifierDepth
// levels.
#pragma once

#include "platform/toolbox/AppleEvents.h"

inline constexpr DescType typeObjectSpecifier = FourCharCode("obj ");
inline constexpr DescType cProperty = FourCharCode("prop");
inline constexpr DescType cDocument = FourCharCode("docu");
inline constexpr DescType cApplication = FourCharCode("capp");

inline constexpr AEKeyword keyAEDesiredClass = FourCharCode("want");
inline constexpr AEKeyword keyAEContainer = FourCharCode("from");
inline constexpr AEKeyword keyAEKeyForm = FourCharCode("form");
inline constexpr AEKeyword keyAEKeyData = FourCharCode("seld");
inline constexpr AEKeyword keyDirectObject = FourCharCode("----");
inline constexpr AEKeyword keyAEData = FourCharCode("data");
inline constexpr AEKeyword keyAERequestedType = FourCharCode("rtyp");
inline constexpr AEKeyword keyAEObjectClass = FourCharCode("kocl");
inline constexpr AEKeyword keyAEInsertHere = FourCharCode("insh");
inline constexpr AEKeyword keyAEPropData = FourCharCode("prdt");

inline constexpr DescType formPropertyID = FourCharCode("prop");
inline constexpr DescType formAbsolutePosition = FourCharCode("indx");
inline constexpr DescType formName = FourCharCode("name");

// The core suite's events.
inline constexpr AEEventClass kAECoreSuite = FourCharCode("core");
inline constexpr AEEventID kAEGetData = FourCharCode("getd");
inline constexpr AEEventID kAESetData = FourCharCode("setd");
inline constexpr AEEventID kAECreateElement = FourCharCode("crel");
inline constexpr AEEventID kAECountElements = FourCharCode("cnte");

inline constexpr int kMaxSpecifierDepth = 16;

// A new object specifier (the key data copied as it stands).
OSErr CreateObjSpecifier(DescType desiredClass, const AEDesc& container, DescType keyForm, const AEDesc& keyData,
                         AEDesc* result);
// Shorthands: property `property` of the container, element number `index`
// of a class, and the element of a class with that name.
OSErr CreatePropertySpecifier(const AEDesc& container, DescType property, AEDesc* result);
OSErr CreateIndexSpecifier(const AEDesc& container, DescType elementClass, int32_t index, AEDesc* result);
OSErr CreateNameSpecifier(const AEDesc& container, DescType elementClass, ConstStr255Param name, AEDesc* result);

// One level of a specifier, checked.
struct ObjectSpecifierParts {
  DescType desiredClass = 0;
  AEDesc container;      // 'obj ' or the null descriptor
  DescType keyForm = 0;  // formPropertyID, formAbsolutePosition or formName
  DescType property = 0;  // formPropertyID
  int32_t index = 0;      // formAbsolutePosition (never 0)
  Str255 name = {0};      // formName
};
OSErr ReadObjSpecifier(const AEDesc& specifier, ObjectSpecifierParts* parts);
