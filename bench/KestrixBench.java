// Java-side figures of Kestrix on one thread: rVal calls through a handle,
// encrypt and decrypt pairs of a 30-character text, and getManyGID(100000).
import com.norvco.core.nrid.NRID;
import com.norvco.core.util.jni.NativeCypher;
import com.norvco.core.util.jni.NativeRandNum;

public final class KestrixBench {
  public static void main(String[] args) {
    int r = NativeRandNum.open();
    long sum = 0;
    for (int i = 0; i < 200000; ++i) sum += NativeRandNum.rVal(r);  // warm-up
    int n = 5_000_000;
    long t0 = System.nanoTime();
    for (int i = 0; i < n; ++i) sum += NativeRandNum.rVal(r);
    double s = (System.nanoTime() - t0) / 1e9;
    System.out.printf("rVal: %.0f calls/s (%d)%n", n / s, sum & 1);
    NativeRandNum.close(r);

    int c = NativeCypher.open();
    String text = "abcdefghijklmnopqrstuvwxyz0123";
    for (int i = 0; i < 20000; ++i) NativeCypher.decrypt(c, NativeCypher.encrypt(c, text));
    int pairs = 200000;
    t0 = System.nanoTime();
    for (int i = 0; i < pairs; ++i) {
      if (!text.equals(NativeCypher.decrypt(c, NativeCypher.encrypt(c, text)))) throw new AssertionError();
    }
    s = (System.nanoTime() - t0) / 1e9;
    System.out.printf("encrypt+decrypt: %.0f pairs/s%n", pairs / s);
    NativeCypher.close(c);

    NRID.getManyGID(1000);
    double best = Double.MAX_VALUE;
    for (int k = 0; k < 5; ++k) {
      t0 = System.nanoTime();
      byte[][] ids = NRID.getManyGID(100000);
      best = Math.min(best, (System.nanoTime() - t0) / 1e6);
      if (ids.length != 100000) throw new AssertionError();
    }
    System.out.printf("getManyGID(100000): %.1f ms (best of 5)%n", best);
  }
}
