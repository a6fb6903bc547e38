package orvane.standin;

import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.stream.Stream;

/**
 * Random-mutation fuzzing of the stand-in's readers of outside bytes: the XML-RPC request reader,
 * or with -Dorvane.fuzz.reader=head the reader of request heads (what any local program may send
 * before it shows a secret), or with -Dorvane.fuzz.reader=sockets the reader of the kernel's
 * socket tables that finds the sockets listening on a port (its rows name other users' sockets),
 * or with -Dorvane.fuzz.reader=stored the reader of the values the stand-in's database gives
 * back, or with -Dorvane.fuzz.reader=environment the reader of another process's environment
 * block that finds which user's store that process serves, or with -Dorvane.fuzz.reader=records
 * the reader of the folder records a client sets as the mail agent's folders. Takes the
 * options of the native targets that matter here (-max_total_time=,
 * -artifact_prefix=, -seed=), reads every file of the folders given as seeds,
 * and feeds mutated copies to the reader until the time is up. A request may
 * only be refused as malformed; anything else thrown is a failure, and the
 * input that caused it is written to the artifact folder.
 */
public final class RequestFuzzer {
    private static final String[] TOKENS = {
        "<methodCall>", "</methodCall>", "<methodName>", "</methodName>", "<params>", "</params>",
        "<param>", "</param>", "<value>", "</value>", "<struct>", "</struct>", "<member>",
        "</member>", "<name>", "</name>", "<array>", "</array>", "<data>", "</data>",
        "<string>", "</string>", "<int>", "<i4>", "<i8>", "<boolean>", "<double>",
        "<dateTime.iso8601>", "<base64>", "<nil/>", "&amp;", "&#", "&#x", "<![CDATA[", "]]>",
        "<!--", "-->", "<?xml version=\"1.0\"?>", "<!DOCTYPE a [<!ENTITY e \"x\">]>", "&e;",
        "POST /XMLRPC/RPC HTTP/1.1\r\n", "Host: 127.0.0.1:15153\r\n", "Content-Length: ", "\r\n\r\n",
        "Connection: close, keep-alive\r\n", "Orvane-Secret: ", "HTTP/1.0", "%", "?x=1", "\n\n",
        "2147483648", "-0", "1e999", "NaN", "====", "\u00e9", "\uffff",
        "4294967296", "ffffffff", ":", "\n",
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n",
        "0100007F:1F90", "0100007F:3B9F", "0000000000000000FFFF00000100007F:1F90", " 0A ", " 01 ",
        "00000000:00000000 00:00000000 00000000  1000        0 4711 1 0000000000000000 20 4 30 10 -1\n",
        "\\", "#", ";", "\\#", "\\;", "#true#0", "\0", "HOME=/home/a\0", "XDG_DATA_HOME=", "XDG_STATE_HOME=/s\0", "=", "relative/path",
    };
    private static final boolean SOCKETS = "sockets".equals(System.getProperty("orvane.fuzz.reader"));
    private static final boolean STORED = "stored".equals(System.getProperty("orvane.fuzz.reader"));
    private static final boolean ENVIRONMENT = "environment".equals(System.getProperty("orvane.fuzz.reader"));
    private static final boolean HEAD = "head".equals(System.getProperty("orvane.fuzz.reader"));
    private static final boolean RECORDS = "records".equals(System.getProperty("orvane.fuzz.reader"));
    private static final int MAX_LENGTH = 64 * 1024;

    private final Random random;
    private final List<byte[]> pool = new ArrayList<>();

    private RequestFuzzer(long seed) { random = new Random(seed); }

    public static void main(String[] args) throws IOException {
        long seconds = 60;
        long seed = System.nanoTime();
        String artifactPrefix = "";
        List<Path> folders = new ArrayList<>();
        for (String arg : args) {
            if (arg.startsWith("-max_total_time=")) {
                seconds = Long.parseLong(arg.substring("-max_total_time=".length()));
            } else if (arg.startsWith("-artifact_prefix=")) {
                artifactPrefix = arg.substring("-artifact_prefix=".length());
            } else if (arg.startsWith("-seed=")) {
                seed = Long.parseLong(arg.substring("-seed=".length()));
            } else if (!arg.startsWith("-")) {
                folders.add(Path.of(arg));
            }
        }
        RequestFuzzer fuzzer = new RequestFuzzer(seed);
        for (Path folder : folders) {
            fuzzer.addSeeds(folder);
        }
        if (fuzzer.pool.isEmpty()) {
            fuzzer.pool.add("<methodCall><methodName>m</methodName></methodCall>".getBytes(StandardCharsets.UTF_8));
        }
        System.exit(fuzzer.run(seconds, seed, artifactPrefix, System.out));
    }

    private void addSeeds(Path folder) throws IOException {
        if (!Files.isDirectory(folder)) {
            return;
        }
        try (Stream<Path> files = Files.list(folder)) {
            for (Path file : files.sorted().toList()) {
                if (Files.isRegularFile(file)) {
                    pool.add(Files.readAllBytes(file));
                }
            }
        }
    }

    private int run(long seconds, long seed, String artifactPrefix, PrintStream out) throws IOException {
        out.println("INFO: Seed: " + seed + ", " + pool.size() + " inputs");
        // Every seed unchanged first: they are the regression inputs too.
        long runs = 0;
        for (byte[] input : List.copyOf(pool)) {
            if (!survives(input, artifactPrefix, out)) {
                return 1;
            }
            ++runs;
        }
        long start = System.nanoTime();
        long end = start + seconds * 1_000_000_000L;
        while (System.nanoTime() < end) {
            byte[] input = mutate(pool.get(random.nextInt(pool.size())));
            if (!survives(input, artifactPrefix, out)) {
                return 1;
            }
            // Keep some mutants, so mutations stack up.
            if (random.nextInt(64) == 0 && pool.size() < 4096) {
                pool.add(input);
            }
            ++runs;
        }
        double elapsed = Math.max(1e-9, (System.nanoTime() - start) / 1e9);
        out.println("stat::number_of_executed_units: " + runs);
        out.println("stat::average_exec_per_sec:     " + Math.round(runs / elapsed));
        return 0;
    }

    private static boolean survives(byte[] input, String artifactPrefix, PrintStream out) throws IOException {
        try {
            if (HEAD) {
                int end = RequestHead.end(input, input.length);
                if (end >= 0) {
                    RequestHead head = RequestHead.parse(input, end);
                    head.keepsConnection();
                    head.first("Content-Length");
                }
            } else if (SOCKETS) {
                ServerProcesses.listeningInodes(input, 0x1F90);
            } else if (STORED) {
                StoredValue.decode(input);
            } else if (ENVIRONMENT) {
                storeOf(input);
            } else if (RECORDS) {
                FolderRecords.entryIds(new String(input, StandardCharsets.UTF_8));
            } else {
                XmlRpcCodec.parseCall(input);
            }
            return true;
        } catch (XmlRpcCodec.MalformedCall | StoredValue.Malformed | RequestHead.Malformed refused) {
            return true;
        } catch (Throwable failure) {
            Path artifact = Path.of(artifactPrefix + "crash-" + Integer.toHexString(java.util.Arrays.hashCode(input)));
            Files.write(artifact, input);
            out.println("ERROR: the request reader threw " + failure);
            failure.printStackTrace(out);
            out.println("SUMMARY: input written to " + artifact);
            return false;
        }
    }

    /** The store an environment names; one that names no home for it is refused as malformed. */
    private static void storeOf(byte[] input) {
        try {
            new UserFolders(ServerProcesses.environmentIn(input)).data();
        } catch (IllegalArgumentException refused) {
            if (!refused.getMessage().contains("names a folder")) {
                throw refused;
            }
        }
    }

    private byte[] mutate(byte[] original) {
        byte[] data = original;
        int steps = 1 + random.nextInt(4);
        for (int i = 0; i < steps; ++i) {
            data = mutateOnce(data);
        }
        return data.length > MAX_LENGTH ? java.util.Arrays.copyOf(data, MAX_LENGTH) : data;
    }

    private byte[] mutateOnce(byte[] data) {
        int at = data.length == 0 ? 0 : random.nextInt(data.length + 1);
        switch (random.nextInt(7)) {
            case 0: // flip a bit
                if (data.length > 0) {
                    data = data.clone();
                    data[random.nextInt(data.length)] ^= (byte) (1 << random.nextInt(8));
                }
                return data;
            case 1: // a random byte
                return splice(data, at, 0, new byte[] {(byte) random.nextInt(256)});
            case 2: // delete a range
                return splice(data, at, Math.min(data.length - at, random.nextInt(16)), new byte[0]);
            case 3: // a keyword
                return splice(data, at, 0, TOKENS[random.nextInt(TOKENS.length)].getBytes(StandardCharsets.UTF_8));
            case 4: { // repeat a range, for deep nesting and long texts
                int length = Math.min(data.length - at, 1 + random.nextInt(64));
                byte[] range = java.util.Arrays.copyOfRange(data, at, at + length);
                byte[] repeated = new byte[range.length * (1 + random.nextInt(32))];
                for (int i = 0; i < repeated.length; i += Math.max(1, range.length)) {
                    System.arraycopy(range, 0, repeated, i, Math.min(range.length, repeated.length - i));
                }
                return splice(data, at, 0, repeated);
            }
            case 5: { // a piece of another input
                byte[] other = pool.get(random.nextInt(pool.size()));
                int from = other.length == 0 ? 0 : random.nextInt(other.length);
                int length = Math.min(other.length - from, random.nextInt(128));
                return splice(data, at, 0, java.util.Arrays.copyOfRange(other, from, from + length));
            }
            default: // replace a byte with an interesting one
                if (data.length > 0) {
                    data = data.clone();
                    byte[] interesting = {0, '<', '>', '&', '/', '"', (byte) 0x80, (byte) 0xff};
                    data[random.nextInt(data.length)] = interesting[random.nextInt(interesting.length)];
                }
                return data;
        }
    }

    private static byte[] splice(byte[] data, int at, int remove, byte[] insert) {
        byte[] out = new byte[data.length - remove + insert.length];
        System.arraycopy(data, 0, out, 0, at);
        System.arraycopy(insert, 0, out, at, insert.length);
        System.arraycopy(data, at + remove, out, at + insert.length, data.length - at - remove);
        return out;
    }
}
