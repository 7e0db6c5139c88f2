// The class library's registration: what the library's upper floors give
// the framework below them (the application, the view server), installed
// by the program's start-up before its application is made.
#pragma once

// Registers the library's view classes (RegisterLibraryViewClasses) and
// installs the maker of every application's parts (TApplication.h:
// SetApplicationPartsProc): the clipboard manager (gClipboardMgr) with the
// clipboard window's behaviour, the window-wide drag handlers, the receiver
// of other programs' drags and the drawn pop-up chooser, each installed when an application is made and taken
// away when it goes. Called again, it changes nothing.
void RegisterClassLibrary();

// Registers the class library's own view classes by name (views, windows,
// controls, static text, scrollers, grids, dialog views, text views and
// entry fields), so that view descriptions (ViewServer.h) can name them.
void RegisterLibraryViewClasses();
