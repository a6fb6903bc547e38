package orvane.standin;

import com.vestrel.orvane.Brewhall;

/**
 * Work the owner does not wait for (a gathering, the legend's warm-up) yields the processors to
 * the owner's calls: its thread runs at a higher nice value for the rest of its life, and the
 * threads it starts from then on (a crawl's readers, the log's copier) take the value over. An
 * unprivileged process cannot lower a value again, so only threads that end with their work are
 * given one. Without the service library (a server started bare) the work runs at the normal
 * priority.
 */
final class BackgroundPriority {
    /** A gathering's: its threads get about a tenth of what a request's thread gets beside them. */
    static final int GATHERING = 10;
    /** The lowest there is: work that may as well wait for everything else. */
    static final int LOWEST = 19;

    private BackgroundPriority() {}

    static void lowerThisThread(int niceness) {
        try {
            Brewhall.lowerThreadPriority(niceness);
        } catch (LinkageError e) {
            // no service library: the normal priority
        }
    }
}
