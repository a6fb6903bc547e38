package orvane.standin;

import java.util.Map;

/**
 * What a typed name is matched against, kept beside each stored noun so that the match is found
 * through an index instead of by reading every noun: its name and, for a person, its address,
 * folded as {@link NameMatch} folds the typed text, and the time that orders equal matches. A
 * noun of no legend has no keys: a typed name never makes it active.
 */
record NameKeys(String name, String address, String recency) {
    static NameKeys of(Map<String, Object> noun) {
        Nouns.Legend legend = Nouns.legendOf(noun);
        if (legend == Nouns.Legend.NONE) {
            return new NameKeys(null, null, "");
        }
        String address = legend == Nouns.Legend.PEOPLE ? NameMatch.key(noun.get("EmailAddress")) : null;
        return new NameKeys(NameMatch.key(noun.get("Name")), address, NameMatch.recency(legend, noun));
    }
}
