package orvane.standin;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * Nouns by URL, the relations between them, the active noun and the registered plug-ins. Every
 * method takes the store's lock; what leaves the store is a copy.
 */
public final class NounStore {
    record Relation(String source, String destination, String type) {}

    /** The nouns related to one noun, split by legend, in the order the relations were made. */
    public record Related(List<Map<String, Object>> messages, List<Map<String, Object>> files,
                          List<Map<String, Object>> people) {}

    private final Map<String, Map<String, Object>> nouns = new LinkedHashMap<>();
    private final Set<Relation> relations = new LinkedHashSet<>();
    private final Map<String, Map<String, Object>> plugins = new LinkedHashMap<>();
    private String activeUrl;

    public synchronized void clear() {
        nouns.clear();
        relations.clear();
        plugins.clear();
        activeUrl = null;
    }

    /** Without forceUpdate a known noun only gains the members it lacks. */
    public synchronized void add(Map<String, Object> noun, boolean forceUpdate) throws ServerFault {
        String url = Nouns.requireUrl(noun, "noun");
        Map<String, Object> stored = nouns.get(url);
        if (stored == null) {
            nouns.put(url, Nouns.withType(noun));
            return;
        }
        for (Map.Entry<String, Object> e : Nouns.copy(noun).entrySet()) {
            if (forceUpdate || !stored.containsKey(e.getKey())) {
                stored.put(e.getKey(), e.getValue());
            }
        }
    }

    public synchronized boolean exists(Map<String, Object> noun) throws ServerFault {
        return nouns.containsKey(Nouns.requireUrl(noun, "noun"));
    }

    public synchronized Map<String, Object> get(Map<String, Object> noun) throws ServerFault {
        return Nouns.copy(known(Nouns.requireUrl(noun, "noun")));
    }

    /** {key: value}, {key:long: text} for a 64-bit member, or {} when the noun lacks the key. */
    public synchronized Map<String, Object> property(Map<String, Object> noun, String key) throws ServerFault {
        return Members.get(known(Nouns.requireUrl(noun, "noun")), key);
    }

    /** Removing an unknown noun is no error: the callers report files that may never have been added. */
    public synchronized boolean remove(Map<String, Object> noun) throws ServerFault {
        String url = Nouns.requireUrl(noun, "noun");
        nouns.remove(url);
        relations.removeIf(r -> r.source().equals(url) || r.destination().equals(url));
        if (!url.equals(activeUrl)) {
            return false;
        }
        activeUrl = null;
        return true;
    }

    public synchronized boolean removeAll() {
        boolean hadActive = activeUrl != null;
        nouns.clear();
        relations.clear();
        activeUrl = null;
        return hadActive;
    }

    /** A renamed or moved noun keeps its relations and, when it was active, stays active. */
    public synchronized void modify(String previousUrl, Map<String, Object> noun) throws ServerFault {
        String url = Nouns.requireUrl(noun, "noun");
        Map<String, Object> stored = nouns.remove(previousUrl);
        Map<String, Object> updated = stored == null ? new LinkedHashMap<>() : stored;
        updated.putAll(Nouns.copy(noun));
        nouns.put(url, Nouns.withType(updated));
        List<Relation> moved = new ArrayList<>();
        relations.removeIf(r -> {
            boolean touches = r.source().equals(previousUrl) || r.destination().equals(previousUrl);
            if (touches) {
                moved.add(new Relation(r.source().equals(previousUrl) ? url : r.source(),
                                       r.destination().equals(previousUrl) ? url : r.destination(), r.type()));
            }
            return touches;
        });
        relations.addAll(moved);
        if (previousUrl.equals(activeUrl)) {
            activeUrl = url;
        }
    }

    /** Makes the noun active (adding it when unknown); answers the stored noun and whether it changed. */
    public synchronized Map<String, Object> setActive(Map<String, Object> noun, boolean[] changed)
        throws ServerFault {
        String url = Nouns.requireUrl(noun, "active noun");
        add(noun, true);
        changed[0] = !url.equals(activeUrl);
        activeUrl = url;
        return Nouns.copy(nouns.get(url));
    }

    public synchronized boolean clearActive(Map<String, Object> noun) throws ServerFault {
        String url = Nouns.requireUrl(noun, "active noun");
        if (!url.equals(activeUrl)) {
            return false;
        }
        activeUrl = null;
        return true;
    }

    public synchronized Map<String, Object> active() {
        return activeUrl == null ? null : Nouns.copy(nouns.get(activeUrl));
    }

    /** Both nouns are stored (without overwriting what is known) before they are related. */
    public synchronized void relate(Map<String, Object> source, Map<String, Object> destination, String type)
        throws ServerFault {
        String from = Nouns.requireUrl(source, "source noun");
        String to = Nouns.requireUrl(destination, "destination noun");
        add(source, false);
        add(destination, false);
        relations.add(new Relation(from, to, type));
    }

    public synchronized Related relatedTo(String url) {
        Set<String> seen = new LinkedHashSet<>();
        for (Relation r : relations) {
            if (r.source().equals(url)) {
                seen.add(r.destination());
            } else if (r.destination().equals(url)) {
                seen.add(r.source());
            }
        }
        Related related = new Related(new ArrayList<>(), new ArrayList<>(), new ArrayList<>());
        for (String other : seen) {
            Map<String, Object> noun = nouns.get(other);
            if (noun == null || other.equals(url)) {
                continue;
            }
            switch (Nouns.legendOf(noun)) {
            case MESSAGES -> related.messages().add(Nouns.copy(noun));
            case FILES -> related.files().add(Nouns.copy(noun));
            case PEOPLE -> related.people().add(Nouns.copy(noun));
            case NONE -> {}
            }
        }
        return related;
    }

    public synchronized void registerPlugin(Map<String, Object> plugin) throws ServerFault {
        // A plug-in is known by its URL, or by its name when it has none.
        String key = Nouns.url(plugin);
        if (key == null && plugin.get("Name") instanceof String name && !name.isEmpty()) {
            key = "name:" + name;
        }
        if (key == null) {
            throw ServerFault.of("errPluginWithoutName", "A plug-in needs a URL or a name.");
        }
        plugins.put(key, Nouns.withType(plugin));
    }

    public synchronized List<Object> plugins() {
        return new ArrayList<>(plugins.values().stream().map(Nouns::copy).toList());
    }

    private Map<String, Object> known(String url) throws ServerFault {
        Map<String, Object> stored = nouns.get(url);
        if (stored == null) {
            throw ServerFault.of("errNounNotFound", "No noun is stored under ^url^.", "url", url);
        }
        return stored;
    }
}
