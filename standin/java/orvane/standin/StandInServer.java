package orvane.standin;

import java.io.IOException;
import java.nio.file.Files;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CountDownLatch;

/** The running stand-in: state, methods and HTTP endpoint wired together. */
public final class StandInServer {
    /** Fixture files are small seed descriptions; anything larger is a mistake. */
    static final long MAX_FIXTURE_BYTES = 1 << 20;

    private final ServerState state;
    private final HttpEndpoint endpoint;
    private final ClientSecret secret = ClientSecret.generate();
    private final CountDownLatch stopped = new CountDownLatch(1);
    private boolean stopping;

    private StandInServer(ServerOptions options) throws IOException, ServerFault {
        Seed seed = options.fixture == null ? Seed.standard() : readFixture(options);
        Database db = options.dataFolder == null ? Database.inMemory() : Database.open(options.dataFolder);
        state = new ServerState(db, chooseDelivery(options.delivery), seed, options.testControl);
        ItemOpener opener = new ItemOpener(state, options.mail == ServerOptions.Mail.MAILWEIR);
        VovavAroziMethods methods = new VovavAroziMethods(state, opener, this::requestStop);
        ControlMethods control = options.testControl ? new ControlMethods(state, seed) : null;
        try {
            endpoint = new HttpEndpoint(options.port, new Dispatcher(state, methods, control), this::troll, secret);
        } catch (IOException e) {
            state.close();
            throw e;
        }
        try {
            if (endpoint.servesPort()) {
                secret.writeFor(endpoint.port());
            } else {
                // Whoever holds the port now must never be sent a secret of this user's.
                ClientSecret.removeFor(endpoint.port());
            }
        } catch (IOException e) {
            endpoint.stop();
            state.close();
            throw e;
        }
        if (options.mail == ServerOptions.Mail.MAILWEIR) {
            startMailAgent();
            state.agents.attachFileGatherer(new FileGatherer(state));
        }
    }

    /** The first e-mail agent's mail comes from the user's mail stores through the native library. */
    private void startMailAgent() {
        List<Object> emailAgents = state.agents.urls(Agent.Kind.EMAIL);
        if (emailAgents.isEmpty()) {
            return;
        }
        String url = (String) emailAgents.get(0);
        com.vestrel.orvane.vovavarozi.VovavAroziInterface.install(new InProcessInterface(state));
        MailAgent agent = MailAgent.load(url, state);
        if (agent == null) {
            System.err.println("orvane-standin: the e-mail agent's task is scripted");
            return;
        }
        state.useMailAgent(agent);
        agent.start(gatheredBefore(url));
    }

    /** Whether an earlier run of this server completed the agent's gathering. */
    private boolean gatheredBefore(String url) {
        try {
            Map<String, Object> complete = state.agents.getProperty(url, Agent.TROLL_COMPLETE, false);
            return Boolean.TRUE.equals(complete.get(Agent.TROLL_COMPLETE));
        } catch (ServerFault e) {
            return false;
        }
    }

    /** Binds the port, announces that the server is up, and returns; {@link #awaitStop} waits. */
    public static StandInServer start(ServerOptions options) throws IOException, ServerFault {
        StandInServer s = new StandInServer(options);
        // A server ended by a signal leaves no secret and no socket behind either.
        Runtime.getRuntime().addShutdownHook(new Thread(() -> {
            s.secret.remove();
            s.endpoint.removeSocket();
        }, "standin-secret"));
        s.endpoint.start();
        s.state.signals.announceReady();
        if (options.dataFolder != null) {
            LegendWarmUp.start(s.state);
        }
        return s;
    }

    public int port() { return endpoint.port(); }

    /** Whether the loopback port is served as well as the user's own socket. */
    public boolean servesPort() { return endpoint.servesPort(); }

    public String deliveryName() { return state.signals.deliveryName(); }

    public void awaitStop() throws InterruptedException { stopped.await(); }

    /** Stops from a thread of its own, so the call that asked for it still gets its answer. */
    public synchronized void requestStop() {
        if (stopping) {
            return;
        }
        stopping = true;
        MailAgent agent = state.mailAgent();
        if (agent != null) {
            agent.stop();
        }
        // Gone while the port is still held, so a later server on the port never loses its files.
        secret.remove();
        endpoint.removeSocket();
        Thread t = new Thread(() -> {
            endpoint.stop();
            if (agent != null) {
                agent.awaitStopped();
            }
            state.close();
            stopped.countDown();
        }, "standin-stop");
        t.start();
    }

    private void troll() {
        state.log.call("GET " + HttpEndpoint.TROLL_PATH, List.of());
        try {
            state.agents.startEmailTroll();
        } catch (ServerFault e) {
            System.err.println("orvane-standin: " + e.text());
        }
    }

    private static SignalDelivery chooseDelivery(ServerOptions.Delivery wanted) {
        if (wanted == ServerOptions.Delivery.JNI) {
            SignalDelivery jni = JniDelivery.load();
            if (jni != null) {
                return jni;
            }
            System.err.println("orvane-standin: signals are recorded, not delivered");
        }
        return new RecordingDelivery();
    }

    /** A fixture file is a recorded "StandIn.reset" call whose one parameter is the seed struct. */
    private static Seed readFixture(ServerOptions options) throws IOException, ServerFault {
        if (Files.size(options.fixture) > MAX_FIXTURE_BYTES) {
            throw new IOException(options.fixture + " is larger than " + MAX_FIXTURE_BYTES + " bytes");
        }
        XmlRpcCodec.MethodCall call;
        try {
            call = XmlRpcCodec.parseCall(Files.readAllBytes(options.fixture));
        } catch (XmlRpcCodec.MalformedCall e) {
            throw new IOException(options.fixture + ": " + e.getMessage());
        }
        if (!call.methodName().equals(Dispatcher.CONTROL_PREFIX + "reset") || call.params().size() != 1) {
            throw new IOException(options.fixture + ": expected a StandIn.reset call with one seed struct");
        }
        return Seed.fromStruct(new Params(call.params()).struct(0));
    }
}
