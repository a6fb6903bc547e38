package orvane.standin;

import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ScheduledThreadPoolExecutor;
import java.util.concurrent.TimeUnit;

/**
 * Gives memory back once large calls are over: reading and answering them grows the heap, and the
 * C heap of the workers that did it, which the runtime would otherwise keep for good. The release
 * waits for a quiet moment after the last of them, so that a run of large calls pays for it once;
 * when no large call came, nothing is scheduled and no thread waits.
 */
final class LargeCallRelease {
    /** A call with a request or an answer of this size is large. */
    static final long LARGE_BYTES = 1 << 20;
    /** How long after the last large call the memory is given back. */
    static final long QUIET_MILLIS = 2000;

    private final Runnable release;
    private final ScheduledThreadPoolExecutor timer = new ScheduledThreadPoolExecutor(1, r -> {
        Thread t = new Thread(r, "standin-release");
        t.setDaemon(true);
        return t;
    });
    private int inProgress;
    private ScheduledFuture<?> pending;

    LargeCallRelease(Runnable release) {
        this.release = release;
        // The thread ends soon after a release: an idle server keeps none waiting.
        timer.setKeepAliveTime(1, TimeUnit.SECONDS);
        timer.allowCoreThreadTimeOut(true);
        timer.setRemoveOnCancelPolicy(true);
    }

    /** A call begins with a request of this size; whether it is large, for {@link #ended}. */
    synchronized boolean began(long requestBytes) {
        if (requestBytes < LARGE_BYTES) {
            return false;
        }
        ++inProgress;
        if (pending != null) {
            pending.cancel(false);
            pending = null;
        }
        return true;
    }

    /** A call ended: one that {@link #began} as large, or one whose answer was large. */
    synchronized void ended(boolean largeRequest, long answerBytes) {
        if (largeRequest) {
            --inProgress;
        }
        if ((largeRequest || answerBytes >= LARGE_BYTES) && inProgress == 0 && !timer.isShutdown()) {
            if (pending != null) {
                pending.cancel(false);
            }
            pending = timer.schedule(this::releaseNow, QUIET_MILLIS, TimeUnit.MILLISECONDS);
        }
    }

    synchronized void stop() {
        timer.shutdownNow();
    }

    private void releaseNow() {
        synchronized (this) {
            pending = null;
        }
        release.run();
    }
}
