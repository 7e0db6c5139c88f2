// The registration of the engine's own classes: it sits above every part of
// the engine, since it names the class of each kind of object the engine
// stores, from the persistent base to the part lists.
#pragma once

// Makes and registers the engine's own meta classes (class IDs 1, 3 to 8,
// 10, 11 and 14).
void NeoRegisterClasses();
