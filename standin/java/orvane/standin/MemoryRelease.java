package orvane.standin;

import com.sun.management.HotSpotDiagnosticMXBean;
import java.lang.management.ManagementFactory;
import javax.management.JMException;
import javax.management.ObjectName;

/**
 * Gives back what a gathering took: the heap it grew is collected, so the collector shrinks it to
 * what stays in use, and the C heap that the runtime's compilers, SQLite's page cache and the
 * crawler filled, which the C library keeps for reuse, is returned to the system.
 */
final class MemoryRelease {
    /**
     * What follows a gathering frees memory too (the new-mail sync's first rounds, the window's
     * first calls on the new store, the last statuses), so the release is done once more after
     * this long, well within half a minute of the end.
     */
    static final long AGAIN_AFTER_MILLIS = 10_000;

    private MemoryRelease() {}

    static void afterGathering(Database db) {
        release(db);
        Thread again = new Thread(() -> {
            try {
                Thread.sleep(AGAIN_AFTER_MILLIS);
            } catch (InterruptedException e) {
                return;
            }
            release(db);
        }, "memory-release");
        again.setDaemon(true);
        again.start();
    }

    private static void release(Database db) {
        db.releaseMemory();
        keepLessFreeHeap();
        System.gc();
        trimNativeHeap();
    }

    /**
     * The collector shrinks the heap only to where 70 % of it is free by default, which after a
     * gathering is most of what the gathering grew; from now on it keeps at most 30 % free.
     */
    private static void keepLessFreeHeap() {
        try {
            HotSpotDiagnosticMXBean vm = ManagementFactory.getPlatformMXBean(HotSpotDiagnosticMXBean.class);
            // The least free share must never exceed the most, so it goes down first.
            vm.setVMOption("MinHeapFreeRatio", "10");
            vm.setVMOption("MaxHeapFreeRatio", "30");
        } catch (RuntimeException e) {
            // A runtime without these settings shrinks its heap by its own rule.
        }
    }

    /** Through the runtime's own command (as jcmd names it, System.trim_native_heap), where it has it. */
    private static void trimNativeHeap() {
        try {
            ManagementFactory.getPlatformMBeanServer().invoke(
                new ObjectName("com.sun.management:type=DiagnosticCommand"), "systemTrimNativeHeap",
                new Object[] {new String[0]}, new String[] {String[].class.getName()});
        } catch (JMException | RuntimeException e) {
            // An older runtime keeps its C heap; the Java heap is given back all the same.
        }
    }
}
