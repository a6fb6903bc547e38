package orvane.standin;

import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.RejectedExecutionException;
import java.util.concurrent.ThreadPoolExecutor;
import java.util.concurrent.TimeUnit;

/**
 * The threads that serve calls. A call goes to a worker that is idle, and a new one is started only
 * when none is, up to the most; beyond that, calls wait in turn. Each worker that ever ran keeps
 * what its calls grew (its stack, its answer buffer, its share of the C heap) until it ends, so
 * the pool holds as many as calls came at once, not one for each call served, and an idle worker
 * ends soon: a server left alone after a gathering or a run of calls holds none.
 */
final class WorkerPool extends ThreadPoolExecutor {
    /** Takes a call only where an idle worker will run it; otherwise the pool starts one. */
    private static final class Calls extends LinkedBlockingQueue<Runnable> {
        private static final long serialVersionUID = 1L;
        private transient WorkerPool pool;

        @Override
        public boolean offer(Runnable call) {
            if (pool.getPoolSize() < pool.getMaximumPoolSize()
                && size() >= pool.getPoolSize() - pool.getActiveCount()) {
                return false;
            }
            return super.offer(call);
        }

        /** Every worker is busy and no more may start: the call waits for one. */
        void queue(Runnable call) { super.offer(call); }
    }

    WorkerPool(int most, long idleSeconds, String name) {
        super(0, most, idleSeconds, TimeUnit.SECONDS, new Calls(), r -> {
            Thread t = new Thread(r, name);
            t.setDaemon(true);
            return t;
        }, (call, pool) -> {
            if (pool.isShutdown()) {
                throw new RejectedExecutionException("the server is stopping");
            }
            ((Calls) pool.getQueue()).queue(call);
            if (pool.getPoolSize() == 0) {
                // The last busy worker ended meanwhile: one is started to take the waiting call.
                pool.execute(() -> {});
            }
        });
        ((Calls) getQueue()).pool = this;
    }
}
