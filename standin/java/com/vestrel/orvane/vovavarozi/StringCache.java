package com.vestrel.orvane.vovavarozi;

import com.vestrel.orvane.nouns.BaseNoun;
import java.util.HashMap;

/** Nouns by URL for the mail crawl, so that a person met again is handed back, not built again. */
public class StringCache {
    /** A cache grown beyond this many nouns starts again empty. */
    public static final int MAX_ENTRIES = 4096;

    private final HashMap<String, BaseNoun> nouns = new HashMap<>();

    public StringCache() {}

    public synchronized BaseNoun getValue(String key) { return nouns.get(key); }

    public synchronized void insertValue(String key, BaseNoun noun) { nouns.put(key, noun); }

    public synchronized void checkSize() {
        if (nouns.size() > MAX_ENTRIES) {
            nouns.clear();
        }
    }

    public synchronized void clear() { nouns.clear(); }

    public synchronized int size() { return nouns.size(); }
}
