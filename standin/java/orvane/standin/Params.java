package orvane.standin;

import java.util.List;
import java.util.Map;

/** Typed access to the parameters of one call; a wrong shape is a fault, never an exception. */
public final class Params {
    private final List<Object> values;

    public Params(List<Object> values) { this.values = values; }

    public int size() { return values.size(); }

    public void expectCount(int count) throws ServerFault {
        if (values.size() != count) {
            throw ServerFault.of("errParameterCount", "The call needs ^count^ parameters.", "count",
                                 Integer.toString(count));
        }
    }

    public Object value(int index) throws ServerFault {
        if (index >= values.size()) {
            throw ServerFault.badParameter(Integer.toString(index + 1), "present");
        }
        return values.get(index);
    }

    public String string(int index) throws ServerFault { return typed(index, String.class, "a string"); }

    public int integer(int index) throws ServerFault { return typed(index, Integer.class, "an int"); }

    public boolean bool(int index) throws ServerFault { return typed(index, Boolean.class, "a boolean"); }

    @SuppressWarnings("unchecked")
    public Map<String, Object> struct(int index) throws ServerFault {
        return typed(index, Map.class, "a struct");
    }

    @SuppressWarnings("unchecked")
    public List<Object> array(int index) throws ServerFault { return typed(index, List.class, "an array"); }

    private <T> T typed(int index, Class<T> type, String expected) throws ServerFault {
        Object value = value(index);
        if (!type.isInstance(value)) {
            throw ServerFault.badParameter(Integer.toString(index + 1), expected);
        }
        return type.cast(value);
    }
}
