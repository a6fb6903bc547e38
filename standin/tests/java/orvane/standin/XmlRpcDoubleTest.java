package orvane.standin;

import static orvane.standin.GatheringStoreTest.check;

import java.math.BigDecimal;
import java.nio.charset.StandardCharsets;
import java.util.SplittableRandom;

/**
 * Doubles written into answers: with no exponent, the same decimal as BigDecimal's plain form of
 * the double's shortest digits, for every magnitude and sign, and read back as the same double.
 * Run as a program; it fails with the first broken expectation.
 */
public final class XmlRpcDoubleTest {
    private XmlRpcDoubleTest() {}

    public static void main(String[] args) throws Exception {
        double[] cases = {0.25, 1.0, -1.0, 100.0, 0.001, 0.000999, 1e-4, 1.0e7, 9999999.0, 1.2345678e7,
                          1.234567891e8, -3.5e-10, 1e21, 1e22, 123456789012345678.0, Double.MIN_VALUE,
                          -Double.MIN_VALUE, Double.MIN_NORMAL, Double.MAX_VALUE, -Double.MAX_VALUE,
                          0.1 + 0.2, 1.0 / 3};
        for (double d : cases) {
            theSameAsThePlainDecimal(d);
        }
        // Every exponent the type has, from random bit patterns.
        SplittableRandom random = new SplittableRandom(20261217);
        for (int n = 0; n < 200_000; ++n) {
            double d = Double.longBitsToDouble(random.nextLong());
            if (!Double.isNaN(d) && !Double.isInfinite(d)) {
                theSameAsThePlainDecimal(d);
            }
        }
        check(XmlRpcCodec.plainDouble(0.0).equals("0.0") && XmlRpcCodec.plainDouble(-0.0).equals("0.0"),
              "zero of either sign is written 0.0");
        for (double d : new double[] {Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY}) {
            try {
                XmlRpcCodec.writeResponse(d);
                throw new AssertionError("written without an XML-RPC form: " + d);
            } catch (NumberFormatException expected) {
                // Refused as before: the call fails rather than answering what no client reads.
            }
        }
        String answer = new String(XmlRpcCodec.writeResponse(1e-7), StandardCharsets.UTF_8);
        check(answer.contains("<value><double>0.00000010</double></value>"), "the answer's double: " + answer);
        System.out.println("XmlRpcDoubleTest: passed");
    }

    private static void theSameAsThePlainDecimal(double d) {
        String written = XmlRpcCodec.plainDouble(d);
        String expected = BigDecimal.valueOf(d).toPlainString();
        check(written.equals(expected), d + " written " + written + ", expected " + expected);
        check(written.indexOf('E') < 0 && Double.parseDouble(written) == d, d + " reads back from " + written);
    }
}
