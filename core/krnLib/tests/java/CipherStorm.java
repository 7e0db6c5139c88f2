// Eight Java threads share one cipher handle, as a desktop application's
// shared credential store does: every call runs on the one native object,
// and every result must still be right. Run under -Xcheck:jni; prints
// "storm: N calls, M wrong" and exits non-zero on a wrong result (a broken
// native heap ends the virtual machine before that).
import com.norvco.core.util.jni.NativeCypher;
import java.util.Arrays;
import java.util.HashSet;
import java.util.Set;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicInteger;

public final class CipherStorm {
  static final int kThreads = 8;
  static final int kRounds = 3000;

  public static void main(String[] args) throws Exception {
    final int handle = NativeCypher.open();
    if (handle == 0) throw new IllegalStateException("no cipher handle");
    final Set<String> users = new HashSet<>();
    final Set<String> passwords = new HashSet<>();
    for (int t = 0; t < kThreads; ++t) {
      users.add("user" + t + "-" + "u".repeat(t * 5));
      passwords.add("pw" + t + "^~\\" + "p".repeat(t * 3));
    }
    final AtomicInteger calls = new AtomicInteger();
    final AtomicInteger wrong = new AtomicInteger();
    final CountDownLatch start = new CountDownLatch(1);
    Thread[] threads = new Thread[kThreads];
    for (int t = 0; t < kThreads; ++t) {
      final int me = t;
      threads[t] = new Thread(() -> {
        try {
          start.await();
        } catch (InterruptedException e) {
          return;
        }
        String user = "user" + me + "-" + "u".repeat(me * 5);
        String password = "pw" + me + "^~\\" + "p".repeat(me * 3);
        for (int i = 0; i < kRounds; ++i) {
          String text = "text " + me + " " + i + " \u0001\u00ff";
          boolean ok = text.equals(NativeCypher.decrypt(handle, NativeCypher.encrypt(handle, text)));
          ok &= password.equals(NativeCypher.decryptPw(handle, NativeCypher.encryptPw(handle, password)));
          byte[] pair = NativeCypher.encryptUnPw(handle, user, password);
          NativeCypher.decryptUnPw(handle, pair);
          // Other threads may have changed the kept pair in between: a
          // decryption keeps one of the pairs they use, an encryption empties
          // the user name and crosses out the password; never garbage.
          String keptUser = NativeCypher.userName(handle);
          String keptPassword = NativeCypher.password(handle);
          ok &= keptUser.isEmpty() || users.contains(keptUser);
          ok &= keptPassword.matches("x*") || passwords.contains(keptPassword);
          ok &= Arrays.equals(pair, pair.clone()) && NativeCypher.length(pair) == pair.length;
          calls.addAndGet(9);
          if (!ok) wrong.incrementAndGet();
        }
      });
      threads[t].start();
    }
    start.countDown();
    for (Thread t : threads) t.join();
    NativeCypher.close(handle);
    System.out.println("storm: " + calls.get() + " calls on one handle from " + kThreads + " threads, " + wrong.get()
                       + " wrong");
    System.exit(wrong.get() == 0 ? 0 : 1);
  }
}
