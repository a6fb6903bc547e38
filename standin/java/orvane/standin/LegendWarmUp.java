package orvane.standin;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.LinkedHashMap;
import java.util.Map;

/**
 * Once, as the server starts and after its catch-up of mail, the parts of one long legend built
 * and written as answers, and thrown away: the first legend a user asks for after a start is then
 * served by compiled code as a later one is, not by the interpreter while the compilers catch up.
 * It reads on reading connections of its own, outside the store's lock, as the legend calls read,
 * for a legend of its own, so that no call ever waits for it; and it stops once a legend is asked
 * of the server, which then warms what it needs itself. It touches neither the active noun nor the
 * legends handed out.
 */
final class LegendWarmUp implements Runnable {
    /**
     * Parts it serves, of the sizes a client is handed: each step of a part, the reads of the
     * part's nouns and relations included, is compiled by the optimising compiler only after some
     * hundreds of parts, which at a few milliseconds a part is two or three seconds of work once
     * at the start. Fewer leave some of those compiles to the first legend a user asks for.
     */
    static final int PARTS = 1000;
    /** The latest relations whose most related noun it takes, the owner of a mailbox as a rule. */
    static final int LATEST_RELATIONS = 2000;
    /**
     * The processor time it may take, the compilers' aside: what it saves the first legend is
     * worth no more, and a slow machine stops it before its parts are all served.
     */
    static final long PROCESSOR_NANOS = 1_000_000_000L;

    private final ServerState state;
    private final int parts;
    private int served;

    LegendWarmUp(ServerState state, int parts) {
        this.state = state;
        this.parts = parts;
    }

    /**
     * Runs it on a thread of its own that does not keep the server from ending, at the lowest
     * priority, and gives back the memory it took once it ends.
     */
    static void start(ServerState state) {
        LegendWarmUp warmUp = new LegendWarmUp(state, PARTS);
        Thread t = new Thread(() -> {
            BackgroundPriority.lowerThisThread(BackgroundPriority.LOWEST);
            warmUp.run();
            if (warmUp.served() > 0) {
                MemoryRelease.afterWarmUp(state.db);
            }
        }, "standin-warm-up");
        t.setDaemon(true);
        t.start();
    }

    /** Parts it served so far. */
    int served() { return served; }

    @Override
    public void run() {
        try {
            // New mail stored sooner matters more than a warm legend, and the two would share
            // the processors and the store's pages: the start's catch-up runs alone first.
            MailAgent agent = state.mailAgent();
            if (agent != null) {
                agent.awaitStartCatchUp();
            }
            warmUp();
        } catch (ServerFault | XmlRpcCodec.MalformedCall | RuntimeException e) {
            // A store closed or reset under it: there is nothing left to warm.
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private void warmUp() throws ServerFault, XmlRpcCodec.MalformedCall {
        LegendBuilder real = state.legend;
        if (real.asked()) {
            return;
        }
        Map<String, Object> noun = state.db.read(() -> state.nouns.mostRelatedOfLatest(LATEST_RELATIONS));
        if (noun == null) {
            return;
        }
        long processorStart = processorNanos();
        LegendBuilder own = real.twin();
        // Written into room taken as a call's answer takes it, from a budget of its own.
        MemoryBudget budget = new MemoryBudget(HttpEndpoint.MAX_ANSWER_BYTES);
        while (true) {
            // A legend of fewer parts than the bound is served again from its start.
            Map<String, Object> part = state.db.read(() -> own.firstPartOf(noun));
            while (true) {
                Map<String, Object> answer = new LinkedHashMap<>();
                answer.put("success", part);
                try (AnswerRoom room = new AnswerRoom(budget, HttpEndpoint.MAX_ANSWER_BYTES,
                                                      HttpEndpoint.ANSWER_WAIT_MILLIS)) {
                    XmlRpcCodec.writeResponse(answer, room);
                }
                ++served;
                if (served >= parts || real.asked() || processorNanos() - processorStart > PROCESSOR_NANOS) {
                    return;
                }
                String next = (String) part.get("HasMoreData");
                if (next.isEmpty()) {
                    break;
                }
                // Each further part is asked as a client asks it, so that reading calls is warmed too.
                String asked = requestIn(XmlRpcCodec.parseCall(moreCall(next)));
                part = state.db.read(() -> own.morePart(asked));
            }
        }
    }

    /**
     * The processor time this thread took so far, from the kernel's count (the runtime's own
     * would load its management classes for good); 0 where the system does not tell.
     */
    private static long processorNanos() {
        try {
            String line = Files.readString(Path.of("/proc/thread-self/schedstat"), StandardCharsets.US_ASCII);
            return Long.parseLong(line.substring(0, line.indexOf(' ')));
        } catch (IOException | RuntimeException e) {
            return 0;
        }
    }

    /** The call for the part after request, as a client writes it. */
    private static byte[] moreCall(String request) {
        return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<methodCall>\r\n<methodName>"
                + Dispatcher.INTERFACE_PREFIX + "getMoreLegendData</methodName>\r\n<params>\r\n<param><value><string>"
                + request + "</string></value></param>\r\n</params>\r\n</methodCall>\r\n")
            .getBytes(StandardCharsets.UTF_8);
    }

    private static String requestIn(XmlRpcCodec.MethodCall call) {
        return (String) call.params().get(0);
    }
}
