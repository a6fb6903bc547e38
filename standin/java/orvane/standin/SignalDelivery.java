package orvane.standin;

/** How signals reach native windows: through the native libraries, or recorded for tests. */
public interface SignalDelivery {
    /** Posts msg with wParam (lParam 0) to the window; non-zero when it was queued. */
    int postMessage(int hwnd, int msg, int wParam);

    /** Broadcasts the registered message "orvane" to every top-level window; 0 on success. */
    int signifyLegend(int wParam, int lParam);

    String name();
}
