package orvane.standin;

import java.util.HashSet;
import java.util.Set;

/**
 * Delivers nothing and reports success; the signal hub writes every delivery into the call log,
 * which is how tests see them. Tests can hold the posts to a window, as a window that takes its
 * messages slowly would, until they release it.
 */
public final class RecordingDelivery implements SignalDelivery {
    private final Set<Integer> held = new HashSet<>();

    @Override
    public int postMessage(int hwnd, int msg, int wParam) {
        synchronized (this) {
            try {
                while (held.contains(hwnd)) {
                    wait();
                }
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                return 0;
            }
        }
        return 1;
    }

    @Override
    public int signifyLegend(int wParam, int lParam) { return 0; }

    @Override
    public String name() { return "record"; }

    /** Posts to hwnd wait while it is held. */
    public synchronized void hold(int hwnd, boolean hold) {
        if (hold) {
            held.add(hwnd);
        } else {
            held.remove(hwnd);
        }
        notifyAll();
    }

    public synchronized void releaseAll() {
        held.clear();
        notifyAll();
    }
}
