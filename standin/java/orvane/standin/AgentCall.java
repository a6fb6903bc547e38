package orvane.standin;

/**
 * A method that calls out to an agent's native library. It runs outside the call's transaction:
 * the library takes locks of its own and calls back into the server from its own threads, so
 * holding the database's lock meanwhile could make both wait for ever. Its store reads are
 * transactions of their own. A method whose writes are steps of their own, each of which may
 * fail alone, runs so too.
 */
@FunctionalInterface
public interface AgentCall extends Handler {}
