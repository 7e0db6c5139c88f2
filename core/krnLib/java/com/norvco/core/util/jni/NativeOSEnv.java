// The test client's copy of the desktop application's environment class.
package com.norvco.core.util.jni;

public final class NativeOSEnv {
  static { System.loadLibrary("Kestrix"); }

  private NativeOSEnv() {}

  public static native String getNativeOSEnv(String name);
}
