package orvane.standin;

/**
 * A method that runs outside the call's transaction, its store work in transactions of its own:
 * one that calls out to an agent's native library, which takes locks of its own and calls back
 * into the server from its own threads, so that holding the database's lock meanwhile could make
 * both wait for ever; or one whose writes are steps of their own, each of which may fail alone.
 */
@FunctionalInterface
public interface OwnTransactions extends Handler {}
