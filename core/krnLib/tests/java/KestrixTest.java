// The Java side of Kestrix's tests: every native class through its handles,
// run under -Xcheck:jni. Prints "N passed, M failed" and exits non-zero on a
// failure. Arguments: a scratch folder.
import com.norvco.core.nrid.NRID;
import com.norvco.core.util.jni.NativeChecksum;
import com.norvco.core.util.jni.NativeCypher;
import com.norvco.core.util.jni.NativeOSEnv;
import com.norvco.core.util.jni.NativeProcessMgt;
import com.norvco.core.util.jni.NativeRandNum;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.MessageDigest;
import java.util.Arrays;
import java.util.HashSet;
import java.util.Random;
import java.util.Set;
import java.util.UUID;

public final class KestrixTest {
  private static int passed;
  private static int failed;

  private static void check(boolean ok, String what) {
    if (ok) {
      ++passed;
    } else {
      ++failed;
      System.out.println("FAILED: " + what);
    }
  }

  private static void equal(Object want, Object got, String what) {
    check(want == null ? got == null : want.equals(got), what + ": want " + want + ", got " + got);
  }

  private static String md5Hex(byte[] bytes) throws Exception {
    StringBuilder s = new StringBuilder();
    for (byte b : MessageDigest.getInstance("MD5").digest(bytes)) s.append(String.format("%02x", b & 0xff));
    return s.toString();
  }

  // The JVM's modified UTF-8 bytes of a text.
  private static byte[] modifiedUtf8(String s) throws Exception {
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    new DataOutputStream(bytes).writeUTF(s);
    byte[] all = bytes.toByteArray();
    return Arrays.copyOfRange(all, 2, all.length);
  }

  static void handles() {
    NativeChecksum.close(0);
    int h = NativeChecksum.open();
    check(h != 0, "open gives a handle");
    NativeChecksum.close(h);
    NativeChecksum.close(h);
    equal(null, NativeChecksum.checksum(h), "a closed handle gives null");
    equal(null, NativeChecksum.checksum(12345, "abc"), "an unknown handle gives null");
    check(!NativeChecksum.secureChecksum(12345), "an unknown handle gives false");
    int c = NativeCypher.open();
    equal(null, NativeChecksum.checksum(c, "abc"), "a cipher handle is no checksum handle");
    equal("", NativeCypher.decrypt(h, new byte[] {65, 0}), "decrypt with a bad handle gives the empty text");
    equal(0, NativeRandNum.rVal(c), "rVal with a bad handle gives 0");
    equal(-1, NativeProcessMgt.runProcess(c), "runProcess with a bad handle gives -1");
    int again = NativeChecksum.open();
    check(again != h, "a handle opened after a close is a new number");
    NativeCypher.close(c);
    NativeChecksum.close(again);
  }

  static void environment(String emptyVariable) {
    equal(null, NativeOSEnv.getNativeOSEnv(null), "a null name gives null");
    equal(null, NativeOSEnv.getNativeOSEnv(emptyVariable), "a variable set to \"\" gives null");
    equal(System.getenv("PATH"), NativeOSEnv.getNativeOSEnv("%PATH%"), "%PATH% reads PATH");
  }

  static void checksums() throws Exception {
    int h = NativeChecksum.open();
    equal("", NativeChecksum.checksum(h), "no checksum before endUpdate");
    equal("900150983cd24fb0d6963f7d28e17f72", NativeChecksum.checksum(h, "abc"), "md5 of abc");
    equal("712f904c91", NativeChecksum.shortChecksum(h, "abc"), "short form of abc");
    equal("712f904c91", NativeChecksum.shortChecksum(h), "a short text stays short");
    equal("d41d8cd98f00b204e9800998ecf8427e", NativeChecksum.checksum(h, ""), "md5 of the empty text");
    String[][] numbers = {{"int", "4352d88a78aa39750bf70cd6f27bcaa5"}, {"long", "33cdeccccebe80329f1fdbee7f5874cb"},
                          {"double", "7572bcab1358256a6469b8f1227ae9d8"}};
    for (String[] n : numbers) {
      NativeChecksum.initUpdate(h);
      if (n[0].equals("int")) NativeChecksum.update(h, 1);
      if (n[0].equals("long")) NativeChecksum.update(h, 1L);
      if (n[0].equals("double")) NativeChecksum.update(h, 1.5);
      NativeChecksum.endUpdate(h);
      equal(n[1], NativeChecksum.checksum(h), "md5 of " + n[0]);
    }
    for (String s : new String[] {"a\u0000b", "smile \uD83D\uDE00", "\u00e9t\u00e9"}) {
      equal(md5Hex(modifiedUtf8(s)), NativeChecksum.checksum(h, s), "md5 of the modified UTF-8 of " + s);
    }
    NativeChecksum.secureChecksum(h, "12345678");
    check(!NativeChecksum.secureChecksum(h), "setting a salt does not switch secure mode on");
    equal("900150983cd24fb0d6963f7d28e17f72", NativeChecksum.checksum(h, "abc"), "still plain");
    NativeChecksum.secureChecksum(h, true);
    check(NativeChecksum.secureChecksum(h), "secure mode on");
    String salted = md5Hex("12345678abc".getBytes(StandardCharsets.US_ASCII));
    equal(salted, NativeChecksum.checksum(h, "abc"), "salted checksum");
    NativeChecksum.secureChecksum(h, "");
    equal(salted, NativeChecksum.checksum(h, "abc"), "an empty salt keeps the previous one");
    NativeChecksum.close(h);
  }

  static byte[] bytes(int... values) {
    byte[] b = new byte[values.length];
    for (int i = 0; i < values.length; ++i) b[i] = (byte) values[i];
    return b;
  }

  static void identifiers() {
    String one = NRID.getOne();
    check(one != null && one.matches("^[0-9a-f]{32}$"), "getOne gives 32 hex digits: " + one);
    String dashed = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    byte[] a = NRID.gidFromString(dashed.replace("-", ""));
    byte[] b = NRID.gidFromString(dashed);
    UUID u = UUID.fromString(dashed);
    byte[] want = ByteBuffer.allocate(16).putLong(u.getMostSignificantBits()).putLong(u.getLeastSignificantBits()).array();
    check(Arrays.equals(a, b) && Arrays.equals(a, want), "both text forms give UUID's bytes");
    check(Arrays.equals(want, NRID.gidFromString(dashed.toUpperCase())), "upper-case hex is accepted");
    byte[] seq = new byte[16];
    for (int i = 0; i < 16; ++i) seq[i] = (byte) i;
    equal("000102030405060708090a0b0c0d0e0f", NRID.stringFromGID(seq), "stringFromGID of 0..15");
    for (String bad : new String[] {"0f1e2d3c4b5a69788796a5b4c3d2e1f0ffff", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f",
                                    "0f1e2d3c4b5a69788796a5b4c3d2e1fg"}) {
      check(!NRID.validateUUID(bad), "invalid text refused: " + bad);
      equal(null, NRID.gidFromString(bad), "no GID of " + bad);
    }
    check(NRID.validateUUID(dashed) && !NRID.validateUUID(null), "validateUUID");
    equal(0, NRID.getHashCode(new byte[16]), "hash of zeros");
    byte[] last = new byte[16];
    last[15] = 1;
    equal(1, NRID.getHashCode(last), "hash of 15 zeros and 1");
    equal(1356021519, NRID.getHashCode(seq), "hash of 0..15");
    byte[] ff = new byte[16];
    Arrays.fill(ff, (byte) 0xff);
    equal(1925840383, NRID.getHashCode(ff), "hash of 16 x 0xFF");
    equal(null, NRID.getMany(0), "getMany(0) is null");
    equal(0, NRID.getManyGID(0).length, "getManyGID(0) is empty");
    equal(0, NRID.getManyGID(-1).length, "getManyGID(-1) is empty");
    Set<String> seen = new HashSet<>(Arrays.asList(NRID.getMany(5000)));
    for (byte[] g : NRID.getManyGID(5000)) seen.add(NRID.stringFromGID(g));
    equal(10000, seen.size(), "10,000 identifiers are distinct");
    for (int n : new int[] {15, 17}) {
      check(!NRID.validateGID(new byte[n]), "a GID of " + n + " bytes is not valid");
      equal(null, NRID.stringFromGID(new byte[n]), "no text of " + n + " bytes");
      equal(0, NRID.getHashCode(new byte[n]), "no hash of " + n + " bytes");
    }
    check(NRID.validateGID(NRID.getOneGID()), "a new GID is valid");
    byte[] nil = NRID.gidFromString("00000000000000000000000000000000");
    check(nil != null && !Arrays.equals(nil, new byte[16]), "the nil text gives a new identifier");
  }

  static void random() {
    int r = NativeRandNum.open();
    int other = NativeRandNum.open();
    boolean negative = false;
    for (int i = 0; i < 1000; ++i) negative |= NativeRandNum.rVal(r) < 0;
    check(negative, "the default range gives negative ints");
    NativeRandNum.limit(r, 10, 20);
    boolean[] met = new boolean[10];
    boolean inside = true;
    for (int i = 0; i < 10000; ++i) {
      int v = NativeRandNum.rVal(r);
      inside &= v >= 10 && v <= 19;
      if (v >= 10 && v <= 19) met[v - 10] = true;
    }
    boolean all = true;
    for (boolean m : met) all &= m;
    check(inside && all, "limit(10, 20) stays in 10..19 and meets every value");
    NativeRandNum.limit(r, 7, 7);
    equal(7, NativeRandNum.rVal(r), "limit(7, 7) gives 7");
    // Two objects draw from one sequence: reseeding restarts it for both.
    NativeRandNum.limit(r, 0, 1000000);
    NativeRandNum.limit(other, 0, 1000000);
    NativeRandNum.seed(r, true);
    int first = NativeRandNum.rVal(r);
    int second = NativeRandNum.rVal(r);
    NativeRandNum.seed(other, true);
    int firstAgain = NativeRandNum.rVal(other);
    int secondAgain = NativeRandNum.rVal(r);
    check(first == firstAgain && second == secondAgain, "two objects share one sequence");
    NativeRandNum.close(r);
    NativeRandNum.close(other);
  }

  static String randomText(Random random, int n, String alphabet) {
    StringBuilder s = new StringBuilder();
    for (int i = 0; i < n; ++i) s.append(alphabet.charAt(random.nextInt(alphabet.length())));
    return s.toString();
  }

  static void cipher() {
    int c = NativeCypher.open();
    equal("", NativeCypher.decrypt(c, NativeCypher.encrypt(c, "")), "the empty text round-trips");
    String mixed = "\u0001a^\u001f~\u007f\\\u009f\u00ffz";
    equal(mixed, NativeCypher.decrypt(c, NativeCypher.encrypt(c, mixed)), "escaped bytes round-trip");
    Random random = new Random(7);
    boolean all = true;
    for (int i = 0; i < 1000; ++i) {
      StringBuilder s = new StringBuilder();
      int n = random.nextInt(40);
      for (int k = 0; k < n; ++k) s.append((char) (1 + random.nextInt(0x2FF)));
      all &= s.toString().equals(NativeCypher.decrypt(c, NativeCypher.encrypt(c, s.toString())));
    }
    check(all, "1,000 random strings round-trip");
    // Each encryption draws its key from about 190 fillers, so two of the
    // same text are alike about once in 170 draws: of ten, some differ.
    byte[] x = NativeCypher.encrypt(c, "same text");
    boolean differ = false;
    for (int i = 0; i < 9 && !differ; ++i) differ = !Arrays.equals(x, NativeCypher.encrypt(c, "same text"));
    check(differ, "encryptions of the same text differ");
    equal(x.length, NativeCypher.length(x), "length of an encryption is its array's length");
    equal(10, NativeCypher.encrypt(c, "abcdefgh").length, "8 printable characters give 10 bytes");
    equal(40, NativeCypher.encryptPw(c, "secret").length - 1, "a password block has 40 bytes");
    String thirtyOne = "abcdefghijklmnopqrstuvwxyz01234";
    equal(thirtyOne.substring(0, 30), NativeCypher.decryptPw(c, NativeCypher.encryptPw(c, thirtyOne)),
          "a 31-character password comes back as its first 30");
    equal("", NativeCypher.decryptPw(c, new byte[39]), "a short block gives the empty password");
    byte[] short39 = Arrays.copyOf(NativeCypher.encryptPw(c, "pw"), 39);
    equal("", NativeCypher.decryptPw(c, short39), "a 39-byte block gives the empty password");
    String printable = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    int refused = 0;
    boolean neverWrong = true;
    for (int i = 0; i < 10000; ++i) {
      String pw = i % 4 == 0 ? randomText(random, 30, "^^^^~\\ab") : randomText(random, 30, printable);
      byte[] block = NativeCypher.encryptPw(c, pw);
      String back = NativeCypher.decryptPw(c, block);
      if (block.length == 1) {
        ++refused;
        neverWrong &= back.isEmpty();
      } else {
        neverWrong &= block.length == 41 && back.equals(pw);
      }
    }
    check(neverWrong, "10,000 passwords round-trip or are refused (" + refused + " refused)");
    byte[] pair = NativeCypher.encryptUnPw(c, "someone", "p^ss~w\\rd");
    NativeCypher.decryptUnPw(c, pair);
    equal("someone", NativeCypher.userName(c), "the pair gives the user name back");
    equal("p^ss~w\\rd", NativeCypher.password(c), "the pair gives the password back");
    equal("xxxx", NativeCypher.erasePw(c, "abcd"), "erasePw of abcd");
    equal("xx", NativeCypher.erasePw(12345, "\u00e9"), "erasePw counts bytes and needs no object");
    byte[] noZero = Arrays.copyOf(x, x.length - 1);
    NativeCypher.decrypt(c, noZero);
    equal(noZero.length + 1, NativeCypher.length(noZero), "length of an array without a 0 byte");
    String foreign = NativeCypher.decrypt(c, bytes(1, 2, 200, 255, 0));
    equal("", foreign, "bytes outside the pages give the empty text");
    NativeCypher.decryptPw(c, new byte[0]);
    NativeCypher.decryptUnPw(c, bytes(0x7f, 0x80, 0x81));
    NativeCypher.close(c);
  }

  static int run(String path, boolean wait) {
    int p = NativeProcessMgt.open();
    NativeProcessMgt.setProcessName(p, path);
    NativeProcessMgt.runWithWait(p, wait);
    int code = NativeProcessMgt.runProcess(p);
    NativeProcessMgt.close(p);
    return code;
  }

  static Path script(Path dir, String name, String body) throws Exception {
    Path file = dir.resolve(name);
    Files.writeString(file, "#!/bin/sh\n" + body + "\n");
    file.toFile().setExecutable(true);
    return file;
  }

  // Field i (from 0) of a /proc stat line, counted after the command name.
  static String statField(Path stat, int i) throws Exception {
    String line = Files.readString(stat);
    String[] rest = line.substring(line.lastIndexOf(')') + 2).split(" ");
    return rest[i - 2];
  }

  // The children of process `parent` that have ended and not been reaped.
  static String zombiesOf(long parent) throws Exception {
    String zombies = "";
    try (var procs = Files.newDirectoryStream(Path.of("/proc"), "[0-9]*")) {
      for (Path proc : procs) {
        try {
          Path stat = proc.resolve("stat");
          if (statField(stat, 3).equals(Long.toString(parent)) && statField(stat, 2).equals("Z")) zombies += proc + " ";
        } catch (Exception gone) {
          // the process ended while it was read
        }
      }
    }
    return zombies;
  }

  static void processes(Path dir) throws Exception {
    equal(7, run(script(dir, "seven.sh", "exit 7").toString(), true), "a script doing exit 7");
    equal(0, run("/bin/true", true), "/bin/true");
    // A relative name runs from the current folder: "true" is no file there.
    equal(-1, run("true", true), "a name without a folder is not looked up in the search path");
    equal(-1, run(dir.resolve("missing").toString(), true), "a missing path gives -1");
    equal(-1, run("/bin/tr\u0000ue", true), "a name holding U+0000 is refused");
    int p = NativeProcessMgt.open();
    equal(-1, NativeProcessMgt.runProcess(p), "no name gives -1");
    NativeProcessMgt.close(p);
    Path pgid = dir.resolve("pgid.txt");
    Path ended = dir.resolve("slow-ended.txt");
    Path slow = script(dir, "slow.sh", "cut -d' ' -f5 /proc/$$/stat > " + pgid + "; sleep 2; : > " + ended);
    long start = System.nanoTime();
    equal(0, run(slow.toString(), false), "a program not waited for gives 0");
    check(System.nanoTime() - start < 1_000_000_000L, "a program not waited for returns at once");
    long self = ProcessHandle.current().pid();
    String mine = statField(Path.of("/proc/self/stat"), 4);
    for (int i = 0; i < 50 && !(Files.exists(pgid) && Files.size(pgid) > 0); ++i) Thread.sleep(100);
    String theirs = Files.exists(pgid) ? Files.readString(pgid).trim() : "";
    check(!theirs.isEmpty() && !theirs.equals(mine), "its process group differs from the JVM's");
    // Once the script has ended, the library's reaper takes it; on a busy
    // machine that may take a moment, so the zombie is looked for over a
    // few seconds and must be gone by then.
    for (int i = 0; i < 100 && !Files.exists(ended); ++i) Thread.sleep(100);
    check(Files.exists(ended), "the program not waited for ran to its end");
    String zombies = zombiesOf(self);
    for (int i = 0; i < 50 && !zombies.isEmpty(); ++i) {
      Thread.sleep(100);
      zombies = zombiesOf(self);
    }
    check(zombies.isEmpty(), "no zombie is left: " + zombies);
    Path fds = dir.resolve("fds.txt");
    equal(0, run(script(dir, "fds.sh", "ls /proc/self/fd > " + fds).toString(), true), "fd listing runs");
    Set<String> seen = new HashSet<>(Arrays.asList(Files.readString(fds).trim().split("\\s+")));
    seen.removeAll(Set.of("0", "1", "2"));
    check(seen.size() == 1, "the child sees only 0, 1, 2 and its own listing: " + seen);
  }

  public static void main(String[] args) throws Exception {
    Path dir = Path.of(args[0]);
    Files.createDirectories(dir);
    handles();
    environment(args.length > 1 ? args[1] : "KESTRIX_EMPTY");
    checksums();
    identifiers();
    random();
    cipher();
    processes(dir);
    System.out.println(passed + " passed, " + failed + " failed");
    System.exit(failed == 0 ? 0 : 1);
  }
}
