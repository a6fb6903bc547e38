package orvane.standin;

import java.lang.management.GarbageCollectorMXBean;
import java.lang.management.ManagementFactory;
import java.lang.reflect.Field;
import java.lang.reflect.Proxy;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.locks.ReentrantLock;
import java.util.function.BooleanSupplier;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

/**
 * The store as a gathering drives it: messages stored unit by unit on the gathering's thread,
 * with calls of other threads in between, and the shared commit at the end. Run as a program;
 * it fails with the first broken expectation.
 */
public final class GatheringStoreTest {
    private static final String TYPES = "com.vestrel.orvane.nouns.";
    private static final String AGENT = "outlook:agent";

    private GatheringStoreTest() {}

    public static void main(String[] args) throws Exception {
        StoreTest[] tests = {GatheringStoreTest::peopleChangedOrRemovedMeanwhileAreRelatedAsTheyAreNow,
                             GatheringStoreTest::aFailingMessageIsUndoneAloneAndWhatItAddedIsNotRelatedLater,
                             GatheringStoreTest::theHeapIsCollectedPastItsBoundButNotAgainAtEveryUnit,
                             GatheringStoreTest::anEndTheStoreRefusesIsStoredByALaterPollAndNotLost,
                             GatheringStoreTest::aReadAnswersWhileTheGatheringsWriterHoldsItsTransactionOpen,
                             GatheringStoreTest::theLegendAnswersWhileTheGatheringsWriterHoldsItsTransactionOpen,
                             GatheringStoreTest::cheapCallsAnswerWhileTheGatheringsWriterCommitsItsBatch};
        for (StoreTest test : tests) {
            Path folder = Files.createTempDirectory("gathering-store");
            try {
                test.run(folder);
            } finally {
                delete(folder);
            }
        }
        System.out.println("GatheringStoreTest: passed");
    }

    /**
     * A call that only reads the store answers while the gathering's writer holds the store and
     * its transaction open: the writer holds them until the read has answered. The read finds what
     * was committed, not what the open transaction holds.
     */
    private static void aReadAnswersWhileTheGatheringsWriterHoldsItsTransactionOpen(Path folder) throws Exception {
        try (Database db = Database.open(folder)) {
            NounStore nouns = new NounStore(db);
            nouns.add(person("ann"), false);
            nouns.gathering(() -> {
                nouns.addMessage(message(1), false, List.of(sender("bob")));
                db.call(() -> {
                    CompletableFuture<List<Boolean>> read = CompletableFuture.supplyAsync(() -> {
                        try {
                            return List.of(nouns.exists(person("ann")), nouns.exists(message(1)),
                                           nouns.exists(person("bob")));
                        } catch (ServerFault f) {
                            throw new IllegalStateException(f);
                        }
                    });
                    List<Boolean> seen;
                    try {
                        // Generously bounded: a read that waits for the writer never answers.
                        seen = read.get(60, TimeUnit.SECONDS);
                    } catch (Exception e) {
                        throw new IllegalStateException("the read did not answer beside the writer", e);
                    }
                    check(seen.equals(List.of(true, false, false)),
                          "the read finds what was committed, not the open transaction: " + seen);
                    return null;
                });
                return null;
            });
            check(nouns.exists(message(1)) && nouns.exists(person("bob")), "the gathering's units are committed");
        }
    }

    /**
     * The legend's calls, its first part and the next, answer while the gathering's writer holds
     * the store and its transaction open, with the legend as committed: a message of the open
     * transaction is not in it yet.
     */
    private static void theLegendAnswersWhileTheGatheringsWriterHoldsItsTransactionOpen(Path folder) throws Exception {
        try (Database db = Database.open(folder)) {
            ServerState state = new ServerState(db, new RecordingDelivery(), Seed.fromStruct(Map.of("LegendPartSize", 2)),
                                                false);
            Dispatcher dispatcher = new Dispatcher(state, new VovavAroziMethods(state, null, () -> {}), null);
            NounStore nouns = state.nouns;
            for (int n = 1; n <= 3; ++n) {
                nouns.addMessage(message(n), false, List.of(sender("ann")));
            }
            nouns.setActive(person("ann"), new boolean[1]);
            nouns.gathering(() -> {
                nouns.addMessage(message(4), false, List.of(sender("ann")));
                db.call(() -> {
                    String first = answerBesideTheWriter(dispatcher, interfaceCall("getFullLegendData"));
                    Matcher next = Pattern.compile("<name>HasMoreData</name><value><string>([^<]+)<").matcher(first);
                    check(next.find(), "the first part hands out the next: " + first);
                    String more = answerBesideTheWriter(dispatcher, interfaceCall("getMoreLegendData", "<string>" + next.group(1) + "</string>"));
                    String legend = first + more;
                    check(legend.contains(messageUrl(1)) && legend.contains(messageUrl(3)) && !legend.contains(messageUrl(4)),
                          "the legend is read as committed, not from the open transaction: " + legend);
                    return null;
                });
                return null;
            });
        }
    }

    /**
     * The owner's cheap calls (an agent's property, the tasks' status, a stored noun) answer while
     * a message of the gathering is under way, holding the store and the server's state, and while
     * the gathering's writer commits its batch, holding the writing connection: none of them uses
     * that connection, so none waits for it. Nor do they wait for a writing call that came
     * meanwhile and waits for the connection; that call is answered once the batch is in.
     */
    private static void cheapCallsAnswerWhileTheGatheringsWriterCommitsItsBatch(Path folder) throws Exception {
        try (Database db = Database.open(folder)) {
            ServerState state = new ServerState(db, new RecordingDelivery(), Seed.fromStruct(Map.of()), false);
            Dispatcher dispatcher = new Dispatcher(state, new VovavAroziMethods(state, null, () -> {}), null);
            NounStore nouns = state.nouns;
            nouns.addMessage(message(1), false, List.of(sender("ann")));
            String stored = "<struct><member><name>URL</name><value><string>" + messageUrl(1)
                            + "</string></value></member></struct>";
            String agent = "<string>" + Seed.EMAIL_AGENT + "</string>";
            byte[][] calls = {
                interfaceCall("getAgentProperty", agent, "<string>" + Agent.TROLL_COMPLETE + "</string>"),
                interfaceCall("getStatus"), interfaceCall("getNoun", stored)};
            byte[] writing = interfaceCall("setAgentProperty", agent, "<string>Chosen</string>", "<string>yes</string>");
            List<String> answers = new ArrayList<>();
            boolean[] batchDone = {false};
            RuntimeException[] failure = {null};
            CompletableFuture<byte[]> written = new CompletableFuture<>();
            onCommits(db, () -> {
                if (!batchDone[0]) {
                    return;
                }
                batchDone[0] = false;
                try {
                    for (byte[] call : calls) {
                        answers.add(answerBesideTheWriter(dispatcher, call));
                    }
                    Thread writer = new Thread(() -> written.complete(dispatcher.dispatch(writing)), "writing-call");
                    writer.start();
                    awaitState(() -> waitsForTheWriter(db, writer), "the writing call waits for the writer");
                    for (byte[] call : calls) {
                        answers.add(answerBesideTheWriter(dispatcher, call));
                    }
                } catch (RuntimeException e) {
                    failure[0] = e;
                }
            });
            nouns.gathering(() -> {
                nouns.addMessage(message(2), false, List.of(sender("bob")));
                db.call(() -> {
                    for (byte[] call : calls) {
                        answers.add(answerBesideTheWriter(dispatcher, call));
                    }
                    return null;
                });
                batchDone[0] = true;
                return null;
            });
            if (failure[0] != null) {
                throw failure[0];
            }
            check(answers.size() == 3 * calls.length, "the cheap calls were made while the batch committed: " + answers);
            for (String answer : answers) {
                check(answer.contains("<name>success</name>"), "a cheap call succeeds beside the commit: " + answer);
            }
            check(answers.get(2).contains(messageUrl(1)), "the stored noun is read as committed: " + answers.get(2));
            String write = new String(written.get(60, TimeUnit.SECONDS), StandardCharsets.UTF_8);
            check(write.contains("<name>success</name>"), "the writing call is answered after the batch: " + write);
            check(state.agents.getProperty(Seed.EMAIL_AGENT, "Chosen", false).equals(Map.of("Chosen", "yes")),
                  "the writing call's change is kept");
        }
    }

    /** Whether the thread waits for the store's writing connection. */
    private static boolean waitsForTheWriter(Database db, Thread thread) {
        try {
            Field field = Database.class.getDeclaredField("writer");
            field.setAccessible(true);
            return ((ReentrantLock) field.get(db)).hasQueuedThread(thread);
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException(e);
        }
    }

    /** Waits until the state holds; generously bounded, for a state that never comes. */
    private static void awaitState(BooleanSupplier state, String what) {
        long until = System.nanoTime() + TimeUnit.SECONDS.toNanos(60);
        while (!state.getAsBoolean()) {
            if (System.nanoTime() > until) {
                throw new IllegalStateException("never came: " + what);
            }
            Thread.yield();
        }
    }

    /**
     * Runs action at each commit of the store's writing connection, on the committing thread while
     * the commit is under way (the driver's commit listener).
     */
    private static void onCommits(Database db, Runnable action) throws Exception {
        Field field = Database.class.getDeclaredField("connection");
        field.setAccessible(true);
        Object connection = field.get(db);
        Class<?> listener = Class.forName("org.sqlite.SQLiteCommitListener");
        Object identity = new Object();
        Object proxy = Proxy.newProxyInstance(listener.getClassLoader(), new Class<?>[] {listener}, (self, method, args) -> {
            if (method.getDeclaringClass() == Object.class) {
                return method.invoke(identity, args);
            }
            if (method.getName().equals("onCommit")) {
                action.run();
            }
            return null;
        });
        connection.getClass().getMethod("addCommitListener", listener).invoke(connection, proxy);
    }

    private static byte[] interfaceCall(String method, String... values) {
        StringBuilder params = new StringBuilder();
        for (String value : values) {
            params.append("<param><value>").append(value).append("</value></param>");
        }
        return ("<?xml version=\"1.0\"?><methodCall><methodName>" + Dispatcher.INTERFACE_PREFIX + method
                + "</methodName><params>" + params + "</params></methodCall>")
            .getBytes(StandardCharsets.UTF_8);
    }


    /** The answer to a call made on another thread while this one holds the store. */
    private static String answerBesideTheWriter(Dispatcher dispatcher, byte[] call) {
        CompletableFuture<byte[]> answer = CompletableFuture.supplyAsync(() -> dispatcher.dispatch(call));
        try {
            // Generously bounded: a call that waits for the writer never answers.
            return new String(answer.get(60, TimeUnit.SECONDS), StandardCharsets.UTF_8);
        } catch (Exception e) {
            throw new IllegalStateException("the call did not answer beside the writer", e);
        }
    }

    /** Another call removes one person and adds to another while the gathering meets both again. */
    private static void peopleChangedOrRemovedMeanwhileAreRelatedAsTheyAreNow(Path folder) throws Exception {
        try (Database db = Database.open(folder)) {
            NounStore nouns = new NounStore(db);
            nouns.gathering(() -> {
                nouns.addMessage(message(1), false, List.of(sender("ann"), recipient("bob")));
                meanwhile(() -> nouns.remove(person("ann")));
                meanwhile(() -> nouns.add(with(person("bob"), "Phone", "555"), false));
                Map<String, Object> bobWithTitle = with(person("bob"), "Title", "Dr");
                nouns.addMessage(message(2), false, List.of(sender("ann"), recipient(bobWithTitle)));
                return null;
            });
            long ann = nouns.rowOf(url("ann"));
            check(ann != 0, "the removed person is stored again by the next message");
            check(related(nouns, ann).equals(List.of(nouns.rowOf(messageUrl(2)))),
                  "the removed person is related to the message after the removal alone");
            Map<String, Object> bob = nouns.get(person("bob"));
            check("555".equals(bob.get("Phone")) && "Dr".equals(bob.get("Title")),
                  "the person keeps what the other call added and gains the message's member: " + bob);
            check(related(nouns, nouns.rowOf(url("bob"))).size() == 2, "the changed person is related to both");
        }
    }

    /**
     * A message one of whose nouns cannot be stored is undone alone within the shared commit: the
     * messages before and after it are kept, and the person it added first is gone, so a later
     * message stores that person anew.
     */
    private static void aFailingMessageIsUndoneAloneAndWhatItAddedIsNotRelatedLater(Path folder) throws Exception {
        try (Database db = Database.open(folder)) {
            NounStore nouns = new NounStore(db);
            gatherAroundAFailingMessage(nouns);
        }
        // What the shared commit kept is read back by a store opened anew.
        try (Database db = Database.open(folder)) {
            NounStore nouns = new NounStore(db);
            check(nouns.rowOf(messageUrl(1)) != 0 && nouns.rowOf(messageUrl(3)) != 0, "the other messages are kept");
            check(nouns.rowOf(messageUrl(2)) == 0 && nouns.rowOf(url("dave")) == 0, "the failing message is undone");
            long carol = nouns.rowOf(url("carol"));
            check(carol != 0, "the person first added by the failing message is stored by the next");
            check(related(nouns, carol).equals(List.of(nouns.rowOf(messageUrl(3)))),
                  "that person is related to the next message alone");
        }
    }

    private static void gatherAroundAFailingMessage(NounStore nouns) throws Exception {
        nouns.gathering(() -> {
            nouns.addMessage(message(1), false, List.of(sender("ann")));
            boolean failed = false;
            try {
                // The store has no form for the last one's member: it fails after the others are stored.
                Map<String, Object> odd = with(person("dave"), "Odd", new Object());
                List<NounStore.Related> related = List.of(sender("carol"), recipient(odd));
                nouns.addMessage(message(2), false, related);
            } catch (IllegalArgumentException expected) {
                failed = true;
            }
            check(failed, "a noun the store cannot keep fails its message");
            nouns.addMessage(message(3), false, List.of(sender("carol")));
            return null;
        });
    }

    /**
     * Garbage that outlived the young collections (as a gathering's does) is collected between two
     * units once it passes the heap's bound; data a call keeps in use past the bound is not
     * collected again at every unit, which would stop the gathering at each message.
     */
    private static void theHeapIsCollectedPastItsBoundButNotAgainAtEveryUnit(Path folder) throws Exception {
        long past = MemoryRelease.GATHERING_HEAP_BYTES + (16L << 20);
        try (Database db = Database.open(folder)) {
            NounStore nouns = new NounStore(db);
            nouns.gathering(() -> {
                List<byte[]> garbage = fill(past);
                garbage.clear();
                long before = fullCollections();
                nouns.addMessage(message(1), false, List.of(sender("ann")));
                check(fullCollections() > before, "the garbage past the bound is collected after the unit");
                Runtime runtime = Runtime.getRuntime();
                check(runtime.totalMemory() - runtime.freeMemory() < MemoryRelease.GATHERING_HEAP_BYTES,
                      "what is left in use is within the bound");

                List<byte[]> inUse = fill(past);
                long kept = fullCollections();
                for (int n = 2; n <= 40; ++n) {
                    nouns.addMessage(message(n), false, List.of(sender("ann")));
                }
                check(fullCollections() - kept <= 1, "data kept in use is collected at most once, not at every unit");
                check(inUse.size() == (int) (past >> 20), "the data stayed in use");
                return null;
            });
            check(nouns.rowOf(messageUrl(40)) != 0, "the gathering stored its messages");
        }
    }

    /**
     * A gathering that ends while the store refuses writes (a full disk) keeps its end: the polls
     * meanwhile answer, and the first one after the store writes again stores the completion, so
     * that the next start does not gather the whole mailbox again.
     */
    private static void anEndTheStoreRefusesIsStoredByALaterPollAndNotLost(Path folder) throws Exception {
        try (Database db = Database.open(folder)) {
            AgentRegistry agents = new AgentRegistry(db);
            agents.load(List.of(new Agent(AGENT, Agent.Kind.EMAIL, 3)));
            agents.setTaskState(AGENT, "troll", AgentRegistry.TASK_START);
            refuseWrites(db, true);
            agents.endTroll(AGENT, null);
            check(agents.pollStatus().isEmpty(), "a poll answers while the store refuses writes");
            refuseWrites(db, false);
            check(agents.pollStatus().isEmpty(), "the ended gathering stays off the list");
        }
        try (Database db = Database.open(folder)) {
            AgentRegistry agents = new AgentRegistry(db);
            agents.load(List.of());
            Object complete = agents.getProperty(AGENT, Agent.TROLL_COMPLETE, false).get(Agent.TROLL_COMPLETE);
            check(Boolean.TRUE.equals(complete), "the gathering is stored complete: " + complete);
        }
    }

    /** The store refusing every write, as a full disk makes it. */
    private static void refuseWrites(Database db, boolean refuse) {
        db.run(() -> db.update("PRAGMA query_only = " + (refuse ? "ON" : "OFF")));
    }

    /** Blocks of a MiB, so many that the young collections move most of them to the old generation. */
    private static List<byte[]> fill(long bytes) {
        List<byte[]> blocks = new ArrayList<>();
        for (long made = 0; made < bytes; made += 1 << 20) {
            blocks.add(new byte[1 << 20]);
        }
        return blocks;
    }

    /** Collections of the whole heap so far, as the server's collector counts them. */
    private static long fullCollections() {
        long count = 0;
        for (GarbageCollectorMXBean collector : ManagementFactory.getGarbageCollectorMXBeans()) {
            if (collector.getName().equals("MarkSweepCompact")) {
                count += collector.getCollectionCount();
            }
        }
        return count;
    }

    /** A test on a store in a folder of its own. */
    private interface StoreTest {
        void run(Path folder) throws Exception;
    }

    private interface Call {
        void run() throws Exception;
    }

    /** Another thread's call, made while the gathering waits for it. */
    private static void meanwhile(Call call) throws Exception {
        Exception[] failure = {null};
        Thread other = new Thread(() -> {
            try {
                call.run();
            } catch (Exception e) {
                failure[0] = e;
            }
        });
        other.start();
        other.join();
        if (failure[0] != null) {
            throw failure[0];
        }
    }

    private static List<Long> related(NounStore nouns, long row) {
        List<Long> rows = new ArrayList<>();
        for (long other : nouns.relationsAfter(row, 0, 100).others()) {
            rows.add(other);
        }
        return rows;
    }

    private static String url(String name) { return "smtp:" + name + "@example.org"; }

    private static String messageUrl(int n) { return "maildir:/cur/" + n; }

    private static Map<String, Object> person(String name) {
        Map<String, Object> noun = new LinkedHashMap<>();
        noun.put("Type", TYPES + "Person;" + TYPES + "BaseNoun");
        noun.put("URL", url(name));
        noun.put("EmailAddress", name + "@example.org");
        return noun;
    }

    private static Map<String, Object> with(Map<String, Object> noun, String key, Object value) {
        Map<String, Object> copy = new LinkedHashMap<>(noun);
        copy.put(key, value);
        return copy;
    }

    private static Map<String, Object> message(int n) {
        Map<String, Object> noun = new LinkedHashMap<>();
        noun.put("Type", TYPES + "MailMessage;" + TYPES + "BaseNoun");
        noun.put("URL", messageUrl(n));
        noun.put("Name", "Message " + n);
        noun.put("ContainerURL", "maildir:/");
        return noun;
    }

    private static NounStore.Related sender(String name) { return new NounStore.Related(person(name), "Sender"); }

    private static NounStore.Related recipient(String name) { return recipient(person(name)); }

    private static NounStore.Related recipient(Map<String, Object> person) {
        return new NounStore.Related(person, "Recipient");
    }

    static void check(boolean holds, String what) {
        if (!holds) {
            throw new AssertionError(what);
        }
    }

    static void delete(Path folder) throws Exception {
        try (Stream<Path> paths = Files.walk(folder)) {
            for (Path p : paths.sorted(Comparator.reverseOrder()).toList()) {
                Files.delete(p);
            }
        }
    }
}
