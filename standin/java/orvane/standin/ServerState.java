package orvane.standin;

/** Everything the server holds in memory, and the way back to the seeded start. */
public final class ServerState {
    final CallLog log;
    final FaultScript faults = new FaultScript();
    final NounStore nouns = new NounStore();
    final AgentRegistry agents = new AgentRegistry();
    final LegendBuilder legend;
    final SignalHub signals;
    /** The e-mail agent's native driver, or null when the scripted task gathers. */
    private MailAgent mailAgent;

    ServerState(SignalDelivery delivery, Seed seed, boolean keepCallLog) {
        log = new CallLog(keepCallLog);
        legend = new LegendBuilder(nouns, seed.legendPartSize);
        signals = new SignalHub(delivery, log);
        reset(seed);
    }

    synchronized MailAgent mailAgent() { return mailAgent; }

    /** Lets the native library gather the first e-mail agent's mail (after every reset too). */
    synchronized void useMailAgent(MailAgent agent) {
        mailAgent = agent;
        agents.attachMailAgent(agent);
    }

    void reset(Seed seed) {
        nouns.clear();
        legend.reset(seed.legendPartSize);
        agents.reset(seed.agents);
        signals.clear();
        if (signals.delivery() instanceof RecordingDelivery recording) {
            recording.releaseAll();
        }
        faults.clear();
        log.clear();
    }
}
