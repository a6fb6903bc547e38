package orvane.standin;

import com.vestrel.tomcat.service.http.Glintcall;
import com.vestrel.xmlrpc.FlarepostThrower;

/** Delivers through the Flarepost and Glintcall native libraries, found on java.library.path. */
public final class JniDelivery implements SignalDelivery {
    private final FlarepostThrower thrower;
    private final Glintcall glintcall;

    private JniDelivery(FlarepostThrower thrower, Glintcall glintcall) {
        this.thrower = thrower;
        this.glintcall = glintcall;
    }

    /** The delivery, or null with the reason on stderr when a library cannot be loaded. */
    public static JniDelivery load() {
        try {
            // Each class loads its library when it is first used.
            return new JniDelivery(new FlarepostThrower(), new Glintcall());
        } catch (UnsatisfiedLinkError | SecurityException e) {
            System.err.println("orvane-standin: native signal libraries not loaded (" + e.getMessage() + ")");
            return null;
        }
    }

    @Override
    public int postMessage(int hwnd, int msg, int wParam) {
        return thrower.postMessage(hwnd, msg, wParam);
    }

    @Override
    public int signifyLegend(int wParam, int lParam) { return glintcall.signifyLegend(0, 0, 0, wParam, lParam); }

    @Override
    public String name() { return "jni"; }
}
