// The test client's copy of the desktop application's identifier class.
package com.norvco.core.nrid;

public final class NRID {
  static { System.loadLibrary("Kestrix"); }

  private NRID() {}

  public static native String getOne();
  public static native String[] getMany(int n);
  public static native boolean validateUUID(String text);
  public static native byte[] getOneGID();
  public static native byte[][] getManyGID(int n);
  public static native boolean validateGID(byte[] gid);
  public static native String stringFromGID(byte[] gid);
  public static native byte[] gidFromString(String text);
  public static native int getHashCode(byte[] gid);
}
