package orvane.standin;

import static orvane.standin.GatheringStoreTest.check;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;

/**
 * The legend warmed up as the server starts, over a stored mailbox of one owner: it changes no
 * answer and nothing the clients see, it reads while a writer holds the store's lock and an open
 * transaction, and it stops once a legend is asked of the server or its parts are served, the
 * legend served again from its start when it has fewer. Run as a program; it fails with the first
 * broken expectation.
 */
public final class LegendWarmUpTest {
    private static final String TYPES = "com.vestrel.orvane.nouns.";
    /** Messages from bob to ann: several parts of ann's legend. */
    private static final int MESSAGES = 1200;

    private LegendWarmUpTest() {}

    public static void main(String[] args) throws Exception {
        Path folder = Files.createTempDirectory("legend-warm-up");
        try (Database db = Database.open(folder)) {
            NounStore nouns = new NounStore(db);
            for (int n = 0; n < MESSAGES; ++n) {
                nouns.addMessage(message(n), false, List.of(related("bob", "Sender"), related("ann", "Recipient")));
            }
            theWarmUpChangesNoAnswer(db);
            itStopsOnceALegendIsAskedOrItsPartsAreServed(db);
            itReadsWhileAWriterHoldsTheStoreAndAnOpenTransaction(db);
        } finally {
            GatheringStoreTest.delete(folder);
        }
        System.out.println("LegendWarmUpTest: passed");
    }

    /**
     * A server that warmed up, its legend served more than twice, hands out the same parts and
     * request texts as one that did not, and its active noun is left as it was.
     */
    private static void theWarmUpChangesNoAnswer(Database db) throws Exception {
        ServerState warmed = new ServerState(db, new RecordingDelivery(), Seed.standard(), false);
        ServerState plain = new ServerState(db, new RecordingDelivery(), Seed.standard(), false);
        int parts = legendParts(db);
        LegendWarmUp warmUp = new LegendWarmUp(warmed, 2 * parts + 1);
        warmUp.run();
        check(warmUp.served() == 2 * parts + 1, "the legend was served again from its start: " + warmUp.served());
        check(warmed.nouns.active() == null, "no active noun after the warm-up");
        for (ServerState state : List.of(warmed, plain)) {
            state.nouns.setActive(person("ann"), new boolean[1]);
        }
        List<Map<String, Object>> expected = legend(plain);
        check(expected.size() > 2, "the legend comes in several parts: " + expected.size());
        check(legend(warmed).equals(expected), "the warmed server's legend is the one without a warm-up");
    }

    private static void itStopsOnceALegendIsAskedOrItsPartsAreServed(Database db) throws Exception {
        int parts = legendParts(db);
        record Case(String what, boolean askedBefore, int bound, int served) {}
        Case[] cases = {new Case("a legend asked before it starts", true, 5 * parts, 0),
                        new Case("fewer parts than the legend's", false, parts - 1, parts - 1),
                        new Case("the legend's parts, once", false, parts, parts),
                        new Case("more parts than the legend's", false, 5 * parts / 2, 5 * parts / 2)};
        for (Case c : cases) {
            ServerState state = new ServerState(db, new RecordingDelivery(), Seed.standard(), false);
            if (c.askedBefore) {
                state.legend.firstPart();
            }
            LegendWarmUp warmUp = new LegendWarmUp(state, c.bound);
            warmUp.run();
            check(warmUp.served() == c.served, c.what + ": served " + warmUp.served() + ", expected " + c.served);
        }
    }

    /** Parts of the legend the warm-up serves, that of the noun most related among the latest relations. */
    private static int legendParts(Database db) throws ServerFault {
        ServerState state = new ServerState(db, new RecordingDelivery(), Seed.standard(), false);
        Map<String, Object> noun = state.nouns.mostRelatedOfLatest(LegendWarmUp.LATEST_RELATIONS);
        state.nouns.setActive(noun, new boolean[1]);
        return legend(state).size();
    }

    /**
     * The warm-up never takes the store's lock: it runs to its end while another thread holds the
     * lock with a write of its transaction not committed.
     */
    private static void itReadsWhileAWriterHoldsTheStoreAndAnOpenTransaction(Database db) throws Exception {
        ServerState state = new ServerState(db, new RecordingDelivery(), Seed.standard(), false);
        int parts = legendParts(db);
        LegendWarmUp warmUp = new LegendWarmUp(state, parts);
        db.call(() -> {
            state.nouns.add(person("carl"), false);
            CompletableFuture<Void> done = CompletableFuture.runAsync(warmUp);
            try {
                // Generously bounded: a warm-up that waits for the lock never ends while it is held.
                done.get(60, TimeUnit.SECONDS);
            } catch (Exception e) {
                throw new IllegalStateException("the warm-up waited for the writer", e);
            }
            return null;
        });
        check(warmUp.served() == parts, "the warm-up served the whole legend: " + warmUp.served());
    }

    /** Every part of the active noun's legend, as a client asks for them. */
    private static List<Map<String, Object>> legend(ServerState state) throws ServerFault {
        List<Map<String, Object>> parts = new ArrayList<>();
        Map<String, Object> part = state.legend.firstPart();
        parts.add(part);
        while (!part.get("HasMoreData").equals("")) {
            part = state.legend.morePart((String) part.get("HasMoreData"));
            parts.add(part);
        }
        return parts;
    }

    private static Map<String, Object> person(String name) {
        Map<String, Object> noun = new LinkedHashMap<>();
        noun.put("Type", TYPES + "Person;" + TYPES + "BaseNoun");
        noun.put("URL", "smtp:" + name + "@example.org");
        noun.put("EmailAddress", name + "@example.org");
        return noun;
    }

    private static NounStore.Related related(String name, String type) { return new NounStore.Related(person(name), type); }

    private static Map<String, Object> message(int n) {
        Map<String, Object> noun = new LinkedHashMap<>();
        noun.put("Type", TYPES + "MailMessage;" + TYPES + "BaseNoun");
        noun.put("URL", "maildir:/cur/" + n);
        noun.put("Name", "Message " + n);
        noun.put("ContainerURL", "maildir:/");
        return noun;
    }
}
