package orvane.standin;

import java.util.ArrayList;
import java.util.List;

/**
 * The memory budget's room for one call's answer, taken chunk by chunk as the answer is written,
 * up to a bound, and given back once the answer has been sent. A chunk waits for room a while in
 * all, then the answer is given up.
 */
final class AnswerRoom implements Answer.Room, AutoCloseable {
    private final MemoryBudget budget;
    private final long maxBytes;
    private final long waitUntilNanos;
    private final List<MemoryBudget.Share> shares = new ArrayList<>();
    private long taken;

    AnswerRoom(MemoryBudget budget, long maxBytes, long waitMillis) {
        this.budget = budget;
        this.maxBytes = maxBytes;
        waitUntilNanos = System.nanoTime() + waitMillis * 1_000_000L;
    }

    @Override
    public boolean take(int bytes) {
        if (taken + bytes > maxBytes) {
            return false;
        }
        long millis = Math.max(0, (waitUntilNanos - System.nanoTime()) / 1_000_000L);
        MemoryBudget.Share share;
        try {
            share = budget.take(bytes, millis);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return false;
        }
        if (share == null) {
            return false;
        }
        shares.add(share);
        taken += bytes;
        return true;
    }

    /** The bytes taken for the answer so far. */
    long taken() { return taken; }

    @Override
    public void close() {
        shares.forEach(MemoryBudget.Share::close);
        shares.clear();
    }
}
