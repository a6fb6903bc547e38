package orvane.standin;

/**
 * Delivers nothing and reports success; the signal hub writes every delivery into the call log,
 * which is how tests see them.
 */
public final class RecordingDelivery implements SignalDelivery {
    @Override
    public int postMessage(int hwnd, int msg, int wParam) { return 1; }

    @Override
    public int signifyLegend(int wParam, int lParam) { return 0; }

    @Override
    public String name() { return "record"; }
}
