package orvane.standin;

/**
 * A method that uses only the server's state held in memory, never the store: it runs outside the
 * call's transaction, under the locks of the state it uses alone (the agents', or the database's
 * without its writing connection, see {@link Database#state}), so that it waits neither for a
 * writer's commit nor for a writing call that waits for one.
 */
@FunctionalInterface
public interface StateOnly extends Handler {}
