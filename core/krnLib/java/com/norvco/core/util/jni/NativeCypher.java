// The test client's copy of the desktop application's cipher class.
package com.norvco.core.util.jni;

public final class NativeCypher {
  static { System.loadLibrary("Kestrix"); }

  private NativeCypher() {}

  public static native int open();
  public static native void close(int handle);
  public static native byte[] encrypt(int handle, String text);
  public static native byte[] encryptPw(int handle, String password);
  public static native byte[] encryptUnPw(int handle, String userName, String password);
  public static native String decrypt(int handle, byte[] cipher);
  public static native String decryptPw(int handle, byte[] block);
  public static native void decryptUnPw(int handle, byte[] cipher);
  public static native String password(int handle);
  public static native String userName(int handle);
  public static native String erasePw(int handle, String password);
  public static native int length(byte[] cipher);
}
