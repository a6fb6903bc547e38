package orvane.standin;

/**
 * Everything the server holds: the database of nouns and agents, and what lasts only while it
 * runs (signal catchers, scripted faults, the call log); and the way back to the seeded start.
 */
public final class ServerState implements AutoCloseable {
    final CallLog log;
    final FaultScript faults = new FaultScript();
    final Database db;
    final NounStore nouns;
    final AgentRegistry agents;
    final LegendBuilder legend;
    final SignalHub signals;
    /** The e-mail agent's native driver, or null when the scripted task gathers. */
    private MailAgent mailAgent;

    /** A database that already holds agents keeps them; the seed only fills an empty one. */
    ServerState(Database db, SignalDelivery delivery, Seed seed, boolean keepCallLog) {
        this.db = db;
        log = new CallLog(keepCallLog);
        nouns = new NounStore(db);
        agents = new AgentRegistry(db);
        legend = new LegendBuilder(nouns, seed.legendPartSize, seed.legendPartsGrow);
        signals = new SignalHub(delivery, log);
        agents.load(seed.agents);
    }

    synchronized MailAgent mailAgent() { return mailAgent; }

    /** Lets the native library gather the first e-mail agent's mail (after every reset too). */
    void useMailAgent(MailAgent agent) {
        synchronized (this) {
            mailAgent = agent;
        }
        // Outside this object's lock: the registry takes the database's, which callers may hold.
        agents.attachMailAgent(agent);
    }

    void reset(Seed seed) {
        nouns.clear();
        legend.reset(seed.legendPartSize, seed.legendPartsGrow);
        agents.reset(seed.agents);
        signals.clear();
        if (signals.delivery() instanceof RecordingDelivery recording) {
            recording.releaseAll();
        }
        faults.clear();
        log.clear();
    }

    @Override
    public void close() { db.close(); }
}
