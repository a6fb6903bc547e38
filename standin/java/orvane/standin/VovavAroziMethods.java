package orvane.standin;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * The operations of the data server interface that the clients call, by their method names
 * after "VovavAroziRPCInterface.". Operations without a result of their own answer true.
 */
public final class VovavAroziMethods {
    /** The signal kind that tells catchers the active noun changed. */
    static final int SIGNAL_ACTIVE_NOUN = 1;

    private final ServerState state;
    private final ItemOpener opener;
    private final Runnable shutdown;

    VovavAroziMethods(ServerState state, ItemOpener opener, Runnable shutdown) {
        this.state = state;
        this.opener = opener;
        this.shutdown = shutdown;
    }

    public void register(Map<String, Handler> table) {
        registerNounMethods(table);
        registerLegendMethods(table);
        registerAgentMethods(table);
        registerServerMethods(table);
    }

    private void registerNounMethods(Map<String, Handler> t) {
        NounStore nouns = state.nouns;
        t.put("getNoun", (OnlyReads) p -> nouns.get(single(p)));
        t.put("getFullNoun", (OwnTransactions) p -> opener.full(nouns.get(single(p))));
        t.put("doesNounExist", (OnlyReads) p -> nouns.exists(single(p)));
        t.put("getNounProperty", (OnlyReads) p -> {
            p.expectCount(2);
            return nouns.property(p.struct(0), p.string(1));
        });
        t.put("addNoun", p -> {
            p.expectCount(2);
            nouns.add(p.struct(0), p.bool(1));
            return true;
        });
        t.put("removeNoun", p -> signalIf(nouns.remove(single(p))));
        t.put("moveNounToTrash", p -> signalIf(nouns.remove(single(p))));
        t.put("removeAllNouns", p -> {
            p.expectCount(0);
            return signalIf(nouns.removeAll());
        });
        t.put("modifyNoun", p -> {
            p.expectCount(2);
            nouns.modify(p.string(0), p.struct(1));
            return true;
        });
        t.put("openNoun", (OwnTransactions) p -> {
            Map<String, Object> noun = nouns.get(single(p));
            opener.open(noun);
            return true;
        });
        t.put("syncNoun", (StateOnly) p -> {
            p.expectCount(1);
            for (Object url : p.array(0)) {
                if (!(url instanceof String)) {
                    throw ServerFault.badParameter("1", "an array of URL strings");
                }
            }
            return true;
        });
        t.put("establishRelation", p -> {
            p.expectCount(3);
            nouns.relate(p.struct(0), p.struct(1), p.string(2));
            return true;
        });
        t.put("addMailMessage", this::addMailMessage);
        t.put("registerPlugin", (StateOnly) p -> {
            nouns.registerPlugin(single(p));
            return true;
        });
        t.put("getPlugins", (StateOnly) p -> {
            p.expectCount(0);
            return nouns.plugins();
        });
    }

    private void registerLegendMethods(Map<String, Handler> t) {
        t.put("setActiveNoun", p -> {
            boolean[] changed = {false};
            Map<String, Object> active = state.nouns.setActive(single(p), changed);
            signalIf(changed[0]);
            return active;
        });
        t.put("clearActiveNoun", (StateOnly) p -> signalIf(state.nouns.clearActive(single(p))));
        // The legend is read beside the gathering's writer, as the warm-up at the start reads it, so
        // that the code the warm-up made ready is the code a legend runs.
        t.put("getFullLegendData", (OnlyReads) p -> {
            p.expectCount(0);
            return state.db.read(state.legend::firstPart);
        });
        t.put("getMoreLegendData", (OnlyReads) p -> {
            p.expectCount(1);
            String request = p.string(0);
            return state.db.read(() -> state.legend.morePart(request));
        });
    }

    private void registerAgentMethods(Map<String, Handler> t) {
        AgentRegistry agents = state.agents;
        t.put("getEmailAgents", (StateOnly) p -> {
            p.expectCount(0);
            return agents.urls(Agent.Kind.EMAIL);
        });
        t.put("getFilesystemAgents", (StateOnly) p -> {
            p.expectCount(0);
            return agents.urls(Agent.Kind.FILES);
        });
        t.put("getAgentProperty", (StateOnly) p -> getProperty(p, false));
        t.put("getPersistentAgentProperty", (StateOnly) p -> getProperty(p, true));
        t.put("setAgentProperty", p -> setProperty(p, false));
        t.put("setPersistentAgentProperty", p -> setProperty(p, true));
        t.put("setAgentTaskState", p -> {
            p.expectCount(3);
            agents.setTaskState(p.string(0), p.string(1), p.integer(2));
            return true;
        });
        // Outside the call's transaction: an ended task's removal is stored in a step of its own,
        // which a full disk may refuse without failing the poll.
        t.put("getStatus", (OwnTransactions) p -> {
            p.expectCount(0);
            return agents.pollStatus();
        });
    }

    private void registerServerMethods(Map<String, Handler> t) {
        t.put("registerSignalCatcher", (StateOnly) p -> {
            p.expectCount(2);
            return state.signals.register(p.string(0), p.struct(1));
        });
        t.put("removeSignalCatcher", (StateOnly) p -> {
            state.signals.remove(single(p));
            return true;
        });
        t.put("shutdownVovavArozi", p -> {
            p.expectCount(1);
            p.integer(0);
            shutdown.run();
            return true;
        });
    }

    private Object addMailMessage(Params p) throws ServerFault {
        p.expectCount(5);
        Map<String, Object> message = p.struct(0);
        Map<String, Object> sender = p.struct(1);
        List<NounStore.Related> related = new ArrayList<>();
        // The client sends an empty struct when the message has no sender.
        if (!sender.isEmpty()) {
            related.add(new NounStore.Related(sender, "Sender"));
        }
        addAll(related, p.array(2), "Recipient", "3");
        addAll(related, p.array(3), "Attachment", "4");
        state.nouns.addMessage(message, p.bool(4), related);
        return true;
    }

    @SuppressWarnings("unchecked")
    private static void addAll(List<NounStore.Related> related, List<Object> others, String type, String param)
        throws ServerFault {
        for (Object other : others) {
            if (!(other instanceof Map<?, ?>)) {
                throw ServerFault.badParameter(param, "an array of noun structs");
            }
            related.add(new NounStore.Related((Map<String, Object>) other, type));
        }
    }

    private Object getProperty(Params p, boolean persistent) throws ServerFault {
        p.expectCount(2);
        return state.agents.getProperty(p.string(0), p.string(1), persistent);
    }

    private Object setProperty(Params p, boolean persistent) throws ServerFault {
        p.expectCount(3);
        state.agents.setProperty(p.string(0), p.string(1), p.value(2), persistent);
        MailAgent mail = state.agents.mailAgentFor(p.string(0));
        if (mail != null && !persistent && p.string(1).equals(MailAgent.TROLL_PROFILE)
            && p.value(2) instanceof String profile) {
            // Outside the database's lock: the switch waits for a sync round that writes to it.
            try {
                mail.useProfile(profile);
            } catch (Exception | UnsatisfiedLinkError e) {
                throw ServerFault.of("errProfileNotOpened", "The mail profile ^profile^ cannot be opened: ^reason^.",
                                     "profile", profile, "reason", String.valueOf(e.getMessage()));
            }
        }
        if (mail != null && !persistent && p.string(1).equals(MailAgent.TROLL_FOLDERS)) {
            try {
                mail.watchChosenFolders();
            } catch (ServerFault fault) {
                throw fault;
            } catch (Exception | UnsatisfiedLinkError e) {
                throw ServerFault.of("errFoldersNotWatched", "New mail is not followed in the chosen folders: ^reason^.",
                                     "reason", String.valueOf(e.getMessage()));
            }
        }
        return true;
    }

    private boolean signalIf(boolean activeChanged) {
        if (activeChanged) {
            state.signals.signal(SIGNAL_ACTIVE_NOUN);
        }
        return true;
    }

    private static Map<String, Object> single(Params p) throws ServerFault {
        p.expectCount(1);
        return p.struct(0);
    }
}
