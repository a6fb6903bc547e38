package orvane.standin;

/**
 * A method that only reads the store: it runs outside the call's transaction, and its reads run
 * on a connection of their own (see {@link Database#read}), so that it never waits for a writer.
 */
@FunctionalInterface
public interface OnlyReads extends Handler {}
