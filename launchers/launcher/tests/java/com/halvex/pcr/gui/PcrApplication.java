// Stands in for the desktop application in the launcher's tests: prints
// what the Java runtime was started with, one item a line, then "end".
package com.halvex.pcr.gui;

import java.lang.management.ManagementFactory;

public class PcrApplication {
  public static void main(String[] args) {
    for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments())
      System.out.println("option " + option);
    for (String arg : args) System.out.println("arg " + arg);
    System.out.println("cwd " + System.getProperty("user.dir"));
    System.out.println("PATH " + System.getenv("PATH"));
    System.out.println("end");
  }
}
