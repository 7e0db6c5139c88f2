// The test client's copy of the desktop application's checksum class.
package com.norvco.core.util.jni;

public final class NativeChecksum {
  static { System.loadLibrary("Kestrix"); }

  private NativeChecksum() {}

  public static native int open();
  public static native void close(int handle);
  public static native void initUpdate(int handle);
  public static native void update(int handle, String text);
  public static native void update(int handle, int value);
  public static native void update(int handle, long value);
  public static native void update(int handle, double value);
  public static native void endUpdate(int handle);
  public static native String checksum(int handle);
  public static native String checksum(int handle, String text);
  public static native String shortChecksum(int handle);
  public static native String shortChecksum(int handle, String text);
  public static native boolean secureChecksum(int handle);
  public static native void secureChecksum(int handle, String salt);
  public static native void secureChecksum(int handle, boolean on);
}
