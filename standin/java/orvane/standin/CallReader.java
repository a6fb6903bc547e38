package orvane.standin;

import java.io.ByteArrayInputStream;
import java.io.InputStreamReader;
import java.io.Reader;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Base64;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import javax.xml.stream.XMLInputFactory;
import javax.xml.stream.XMLStreamConstants;
import javax.xml.stream.XMLStreamException;
import javax.xml.stream.XMLStreamReader;

/**
 * Reads one XML-RPC methodCall as it streams past, straight into plain values. A document tree of a
 * call takes ten times the call's size and more; read this way a call takes about its size again in
 * values beside its bytes, which is what the memory budget counts on.
 *
 * <p>Elements that XML-RPC does not place where they stand are passed over, the text of a scalar is
 * all the text inside it, and comments are ignored anywhere; a DTD, XML other than 1.0, and
 * processing instructions among a value's parts are refused.
 */
final class CallReader {
    private final XMLStreamReader in;
    /** Elements open at the reader's position, to keep documents within the depth a value may take. */
    private int open;

    private CallReader(XMLStreamReader in) { this.in = in; }

    static XmlRpcCodec.MethodCall read(byte[] body) throws XmlRpcCodec.MalformedCall {
        XMLStreamReader in = null;
        try {
            in = newFactory().createXMLStreamReader(utf8(body));
            return new CallReader(in).call();
        } catch (XMLStreamException | RuntimeException e) {
            throw new XmlRpcCodec.MalformedCall("not well-formed XML: " + e.getMessage());
        } finally {
            close(in);
        }
    }

    /**
     * Calls are read as UTF-8, which every client sends. Decoded here rather than by the parser,
     * which writes each malformed byte sequence to the error stream besides refusing it.
     */
    private static Reader utf8(byte[] body) {
        return new InputStreamReader(new ByteArrayInputStream(body), StandardCharsets.UTF_8.newDecoder()
                                                                         .onMalformedInput(CodingErrorAction.REPORT)
                                                                         .onUnmappableCharacter(CodingErrorAction.REPORT));
    }

    /**
     * A factory for each call: a factory holds on to the last reader it made, with the buffers that
     * reader grew to for its call's longest text, long after the call was answered. The runtime's
     * own factory is made directly, without looking for others.
     */
    private static XMLInputFactory newFactory() {
        XMLInputFactory factory = XMLInputFactory.newDefaultFactory();
        // Requests come from other processes: no DTDs, no external entities.
        factory.setProperty(XMLInputFactory.SUPPORT_DTD, false);
        factory.setProperty(XMLInputFactory.IS_SUPPORTING_EXTERNAL_ENTITIES, false);
        factory.setProperty(XMLInputFactory.IS_NAMESPACE_AWARE, false);
        // Text comes in pieces of the parser's buffer, which Text joins: joined by the parser, a
        // long text would pass through buffers of two bytes a character, doubled as it grows.
        factory.setProperty(XMLInputFactory.IS_COALESCING, false);
        return factory;
    }

    private static void close(XMLStreamReader in) {
        if (in == null) {
            return;
        }
        try {
            in.close();
        } catch (XMLStreamException e) {
            // nothing held beyond the body's bytes
        }
    }

    private XmlRpcCodec.MethodCall call() throws XMLStreamException, XmlRpcCodec.MalformedCall {
        // A request may leave out the declaration, which makes it XML 1.0. XML 1.1 lets a request
        // carry control characters that no answer could carry back.
        String version = in.getVersion();
        if (version != null && !version.equals("1.0")) {
            throw new XmlRpcCodec.MalformedCall("XML " + version + " is not read, only XML 1.0");
        }
        if (nextElementOrEnd() != XMLStreamConstants.START_ELEMENT || !in.getLocalName().equals("methodCall")) {
            throw new XmlRpcCodec.MalformedCall("root element is not methodCall");
        }
        String methodName = null;
        List<Object> params = null;
        while (nextElementOrEnd() == XMLStreamConstants.START_ELEMENT) {
            switch (in.getLocalName()) {
            case "methodName":
                once(methodName != null, "methodName");
                methodName = text().trim();
                break;
            case "params":
                once(params != null, "params");
                params = params();
                break;
            default:
                skip();
            }
        }
        if (methodName == null) {
            throw new XmlRpcCodec.MalformedCall("methodCall without methodName");
        }
        if (methodName.isEmpty()) {
            throw new XmlRpcCodec.MalformedCall("empty methodName");
        }
        while (in.hasNext()) {
            next();
        }
        return new XmlRpcCodec.MethodCall(methodName, params == null ? new ArrayList<>() : params);
    }

    private List<Object> params() throws XMLStreamException, XmlRpcCodec.MalformedCall {
        List<Object> params = new ArrayList<>();
        while (nextElementOrEnd() == XMLStreamConstants.START_ELEMENT) {
            expect("param");
            Object value = null;
            boolean read = false;
            while (nextElementOrEnd() == XMLStreamConstants.START_ELEMENT) {
                if (!in.getLocalName().equals("value")) {
                    skip();
                    continue;
                }
                once(read, "value");
                value = value(1);
                read = true;
            }
            if (!read) {
                throw new XmlRpcCodec.MalformedCall("param without value");
            }
            params.add(value);
        }
        return params;
    }

    /** The value whose element the reader is on, read through its end. */
    private Object value(int depth) throws XMLStreamException, XmlRpcCodec.MalformedCall {
        if (depth > XmlRpcCodec.MAX_DEPTH) {
            throw new XmlRpcCodec.MalformedCall("values nested too deeply");
        }
        Text text = new Text();
        Object typed = null;
        boolean element = false;
        for (int event = next(); event != XMLStreamConstants.END_ELEMENT; event = next()) {
            if (event == XMLStreamConstants.START_ELEMENT) {
                if (element) {
                    throw new XmlRpcCodec.MalformedCall("value holds more than one element");
                }
                element = true;
                typed = typed(depth);
                continue;
            }
            refuseInstruction(event);
            if (!element) {
                text.add(event);
            }
        }
        return element ? typed : text.value();
    }

    private Object typed(int depth) throws XMLStreamException, XmlRpcCodec.MalformedCall {
        String tag = in.getLocalName();
        switch (tag) {
        case "array":
            return array(depth);
        case "struct":
            return struct(depth);
        default:
            return XmlRpcCodec.scalar(tag, text());
        }
    }

    private List<Object> array(int depth) throws XMLStreamException, XmlRpcCodec.MalformedCall {
        List<Object> items = null;
        while (nextElementOrEnd() == XMLStreamConstants.START_ELEMENT) {
            if (!in.getLocalName().equals("data")) {
                skip();
                continue;
            }
            once(items != null, "data");
            items = new ArrayList<>();
            while (nextElementOrEnd() == XMLStreamConstants.START_ELEMENT) {
                expect("value");
                items.add(value(depth + 1));
            }
        }
        if (items == null) {
            throw new XmlRpcCodec.MalformedCall("array without data");
        }
        return items;
    }

    private Map<String, Object> struct(int depth) throws XMLStreamException, XmlRpcCodec.MalformedCall {
        Map<String, Object> members = new LinkedHashMap<>();
        while (nextElementOrEnd() == XMLStreamConstants.START_ELEMENT) {
            expect("member");
            String name = null;
            Object value = null;
            boolean read = false;
            while (nextElementOrEnd() == XMLStreamConstants.START_ELEMENT) {
                switch (in.getLocalName()) {
                case "name":
                    once(name != null, "name");
                    name = text();
                    break;
                case "value":
                    once(read, "value");
                    value = value(depth + 1);
                    read = true;
                    break;
                default:
                    skip();
                }
            }
            if (name == null || !read) {
                throw new XmlRpcCodec.MalformedCall("member without " + (name == null ? "name" : "value"));
            }
            members.put(name, value);
        }
        return members;
    }

    /** All the text inside the element the reader is on, read through its end. */
    private String text() throws XMLStreamException {
        Text text = new Text();
        readThrough(text);
        return text.value();
    }

    /** Passes over the element the reader is on, through its end. */
    private void skip() throws XMLStreamException { readThrough(null); }

    /** Reads through the end of the element the reader is on, its text into text when one is given. */
    private void readThrough(Text text) throws XMLStreamException {
        int inner = 0;
        for (int event = next(); inner > 0 || event != XMLStreamConstants.END_ELEMENT; event = next()) {
            if (event == XMLStreamConstants.START_ELEMENT) {
                ++inner;
            } else if (event == XMLStreamConstants.END_ELEMENT) {
                --inner;
            } else if (text != null) {
                text.add(event);
            }
        }
    }

    /**
     * The next start or end of an element, past text and comments: the parts of an element that
     * holds only elements.
     */
    private int nextElementOrEnd() throws XMLStreamException, XmlRpcCodec.MalformedCall {
        for (int event = next();; event = next()) {
            if (event == XMLStreamConstants.START_ELEMENT || event == XMLStreamConstants.END_ELEMENT
                || event == XMLStreamConstants.END_DOCUMENT) {
                return event;
            }
            refuseInstruction(event);
        }
    }

    private int next() throws XMLStreamException {
        int event = in.next();
        if (event == XMLStreamConstants.START_ELEMENT && ++open > XmlRpcCodec.MAX_DOCUMENT_DEPTH) {
            throw new XMLStreamException("elements nested deeper than " + XmlRpcCodec.MAX_DOCUMENT_DEPTH);
        } else if (event == XMLStreamConstants.END_ELEMENT) {
            --open;
        } else if (event == XMLStreamConstants.DTD) {
            throw new XMLStreamException("a DTD is not read");
        }
        return event;
    }

    private void refuseInstruction(int event) throws XmlRpcCodec.MalformedCall {
        if (event == XMLStreamConstants.PROCESSING_INSTRUCTION || event == XMLStreamConstants.ENTITY_REFERENCE) {
            throw new XmlRpcCodec.MalformedCall("unexpected node among elements");
        }
    }

    private void expect(String tag) throws XmlRpcCodec.MalformedCall {
        if (!in.getLocalName().equals(tag)) {
            throw new XmlRpcCodec.MalformedCall("expected " + tag + ", found " + in.getLocalName());
        }
    }

    private static void once(boolean seen, String tag) throws XmlRpcCodec.MalformedCall {
        if (seen) {
            throw new XmlRpcCodec.MalformedCall("repeated " + tag);
        }
    }

    /**
     * The text of an element as it comes in pieces; most elements bring one. A long text is kept in
     * parts of a bounded length and joined once, at its end: it never passes through a buffer that
     * doubled as it grew, and one character that needs two bytes makes only its own part, not the
     * whole text, take two bytes a character until then.
     */
    private final class Text {
        private static final int PART_CHARS = 8192;
        private String first;
        private StringBuilder part;
        private List<String> parts;

        void add(int event) {
            if (event != XMLStreamConstants.CHARACTERS && event != XMLStreamConstants.CDATA
                && event != XMLStreamConstants.SPACE) {
                return;
            }
            if (first == null && part == null) {
                first = in.getText();
                return;
            }
            if (part == null) {
                part = new StringBuilder(first);
                first = null;
            }
            part.append(in.getTextCharacters(), in.getTextStart(), in.getTextLength());
            if (part.length() >= PART_CHARS) {
                if (parts == null) {
                    parts = new ArrayList<>();
                }
                parts.add(part.toString());
                part = new StringBuilder();
            }
        }

        String value() {
            String text;
            if (part == null) {
                text = first;
            } else if (parts == null) {
                text = part.toString();
            } else {
                parts.add(part.toString());
                text = String.join("", parts);
            }
            return text == null || text.isEmpty() ? "" : text;
        }
    }
}
