package orvane.standin;

import com.sun.management.HotSpotDiagnosticMXBean;
import com.vestrel.orvane.Brewhall;
import java.io.IOException;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * Gives back what a gathering or a run of large calls took: the heap they grew is collected, so the
 * collector shrinks it to what stays in use, and the C heap that the runtime's compilers, SQLite's
 * page cache, the crawler and the workers filled, which the C library keeps for reuse, is returned
 * to the system.
 */
final class MemoryRelease {
    /**
     * What follows a gathering frees memory too (the new-mail sync's first rounds, the window's
     * first calls on the new store, the last statuses), so the release is done once more after
     * this long, well within half a minute of the end.
     */
    static final long AGAIN_AFTER_MILLIS = 10_000;

    /**
     * How much of the heap a gathering may fill before it is collected whole. Each message leaves
     * garbage that outlives the young collections (the people kept at hand that make way for
     * others, what was in flight), and the collector grows the old generation to hold it rather
     * than collect it, up to the heap's limit: 64 MiB resident by a long gathering's middle, for
     * some 12 MiB in use. Collected whole at this bound, the heap stays near it, at the cost of a
     * full collection (some 30 ms) every few seconds.
     */
    static final long GATHERING_HEAP_BYTES = 32L << 20;
    /**
     * What the heap must have grown by since the last such collection: while calls keep more than
     * the bound in use (a large legend on its way), a collection would free little and come again
     * at the next message.
     */
    static final long GATHERING_GROWTH_BYTES = 16L << 20;

    /** The heap in use after the last collection between a gathering's units. */
    private static long inUseAfterCollection;

    private MemoryRelease() {}

    /**
     * Between a gathering's units, on its one thread: the heap is collected whole once it holds
     * more than its bound, and grew by enough since the last time.
     */
    static void whileGathering() {
        long inUse = inUse();
        if (inUse > GATHERING_HEAP_BYTES && inUse - inUseAfterCollection > GATHERING_GROWTH_BYTES) {
            System.gc();
            inUseAfterCollection = inUse();
        }
    }

    private static long inUse() {
        Runtime runtime = Runtime.getRuntime();
        return runtime.totalMemory() - runtime.freeMemory();
    }

    /**
     * At a gathering's start: the heap keeps at most half of it free after a whole collection
     * (70 % by default), so that the collector shrinks it toward what stays in use instead of
     * holding the most it grew to until the end. The 30 % kept after the gathering would make its
     * collections come so often that the gathering slows.
     */
    static void beforeGathering() {
        setRuntimeOptions("MaxHeapFreeRatio", "50");
    }

    /** Once at a gathering's end and once more a while after it. */
    static void afterGathering(Database db) {
        db.releaseMemory();
        giveBack("a gathering");
        Thread again = new Thread(() -> {
            try {
                Thread.sleep(AGAIN_AFTER_MILLIS);
            } catch (InterruptedException e) {
                return;
            }
            db.releaseMemory();
            giveBack("what followed a gathering");
        }, "memory-release");
        again.setDaemon(true);
        again.start();
    }

    /**
     * After a catch-up that stored messages, before the mail library trims the C heap: the store's
     * page cache and the heap are given back, and the library's trim then takes their pages along.
     * The heap's free ratios are left as they are: setting them loads the runtime's management
     * classes, which cost more processor time than such a catch-up and stay for good.
     */
    static void afterCatchUp(Database db) {
        db.releaseMemory();
        System.gc();
    }

    /**
     * After the legend's warm-up: the nouns it built are garbage that grew the heap, and its
     * reading connections' caches and the compilers' arenas filled the C heap.
     */
    static void afterWarmUp(Database db) {
        db.releaseMemory();
        giveBack("the legend's warm-up");
    }

    /** Gives the memory back, and says in the log how much, after what is named. */
    static void giveBack(String after) {
        long heap = Runtime.getRuntime().totalMemory();
        long resident = resident();
        keepLessFreeHeap();
        System.gc();
        trimNativeHeap();
        System.err.println("orvane-standin: memory given back after " + after + ": heap " + mib(heap) + " -> "
                           + mib(Runtime.getRuntime().totalMemory()) + " MiB, resident " + mib(resident) + " -> "
                           + mib(resident()) + " MiB");
    }

    /** The process's resident memory in bytes, -1 where the system does not tell. */
    static long resident() {
        try {
            for (String line : Files.readAllLines(Path.of("/proc/self/status"), StandardCharsets.US_ASCII)) {
                if (line.startsWith("VmRSS:")) {
                    return Long.parseLong(line.replaceAll("[^0-9]", "")) * 1024;
                }
            }
        } catch (IOException | NumberFormatException e) {
            // told as unknown
        }
        return -1;
    }

    private static String mib(long bytes) { return bytes < 0 ? "?" : Long.toString(bytes >> 20); }

    /**
     * The collector shrinks the heap only to where 70 % of it is free by default, which after a
     * gathering or large calls is most of what they grew; from now on it keeps at most 30 % free.
     */
    private static void keepLessFreeHeap() {
        // The least free share must never exceed the most, so it goes down first.
        setRuntimeOptions("MinHeapFreeRatio", "10", "MaxHeapFreeRatio", "30");
    }

    /** The runtime's options, each name followed by its value, set in their order. */
    private static void setRuntimeOptions(String... namesAndValues) {
        try {
            HotSpotDiagnosticMXBean vm = ManagementFactory.getPlatformMXBean(HotSpotDiagnosticMXBean.class);
            for (int i = 0; i + 1 < namesAndValues.length; i += 2) {
                vm.setVMOption(namesAndValues[i], namesAndValues[i + 1]);
            }
        } catch (RuntimeException e) {
            // A runtime without these settings shrinks its heap by its own rule.
        }
    }

    /**
     * Through the service library: the runtime's own command for it is reached only through its
     * management server, whose hundreds of classes and their objects would stay in the server for
     * good, more than many a trim gives back.
     */
    private static void trimNativeHeap() {
        try {
            Brewhall.trimNativeHeap();
        } catch (LinkageError e) {
            // Without the service library (a server started bare) the C heap is kept; the Java
            // heap is given back all the same.
        }
    }
}
