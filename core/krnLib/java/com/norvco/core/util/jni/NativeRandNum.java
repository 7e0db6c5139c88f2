// The test client's copy of the desktop application's random number class.
package com.norvco.core.util.jni;

public final class NativeRandNum {
  static { System.loadLibrary("Kestrix"); }

  private NativeRandNum() {}

  public static native int open();
  public static native void close(int handle);
  public static native void limit(int handle, int lower, int upper);
  public static native void lower(int handle, int lower);
  public static native void upper(int handle, int upper);
  public static native int rVal(int handle);
  public static native void seed(int handle, boolean force);
}
