// The test client's copy of the desktop application's process class.
package com.norvco.core.util.jni;

public final class NativeProcessMgt {
  static { System.loadLibrary("Kestrix"); }

  private NativeProcessMgt() {}

  public static native int open();
  public static native void close(int handle);
  public static native void setProcessName(int handle, String path);
  public static native void setConsoleMinimized(int handle, boolean minimized);
  public static native void runWithWait(int handle, boolean wait);
  public static native int runProcess(int handle);
}
