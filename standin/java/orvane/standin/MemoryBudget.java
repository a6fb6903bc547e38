package orvane.standin;

import java.util.concurrent.Semaphore;
import java.util.concurrent.TimeUnit;

/**
 * Bytes of request bodies that all workers may hold at once. A body is read, parsed and answered
 * in several copies of its size, so a few large calls at once could fill the heap; a call waits
 * here until the calls before it have given their share back.
 */
final class MemoryBudget {
    private final int bytes;
    /** Not fair: a small call may pass a large one that waits, so small calls are never held up. */
    private final Semaphore free;

    MemoryBudget(int bytes) {
        this.bytes = bytes;
        free = new Semaphore(bytes);
    }

    /** A share of the budget, given back when closed. */
    final class Share implements AutoCloseable {
        private final int size;

        private Share(int size) { this.size = size; }

        @Override
        public void close() { free.release(size); }
    }

    /** Waits at most the given time for the share; null when the budget stayed too full. */
    Share take(long size, long millis) throws InterruptedException {
        int wanted = (int) Math.min(Math.max(size, 0), bytes);
        return free.tryAcquire(wanted, millis, TimeUnit.MILLISECONDS) ? new Share(wanted) : null;
    }
}
