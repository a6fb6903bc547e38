package com.vestrel.orvane.vovavarozi;

import com.vestrel.OrvaneException;
import com.vestrel.orvane.nouns.BaseNoun;
import com.vestrel.orvane.nouns.MailMessage;
import com.vestrel.orvane.nouns.Person;
import java.util.ArrayList;
import java.util.List;
import java.util.Vector;

/**
 * Test double of the server's interface object: records each call with its arguments, answers
 * what the test sets, and throws when told to.
 */
public class VovavAroziInterface {
    private static final VovavAroziInterface singleton = new VovavAroziInterface();

    public final List<String> calls = new ArrayList<>();
    public final List<Object[]> arguments = new ArrayList<>();
    /** The answer of the next object-returning call; a fresh copy of the noun when unset. */
    public Object answer;
    public boolean answerNull;
    public String throwId;
    public Vector<Object> agents = new Vector<>();
    /** How many messages came packed; each is recorded as addMailMessage with what it unpacked to. */
    public int packedCalls;

    public static VovavAroziInterface getVovavAroziInterfaceSingleton() { return singleton; }

    public synchronized void reset() {
        calls.clear();
        arguments.clear();
        answer = null;
        answerNull = false;
        throwId = null;
        agents = new Vector<>();
        packedCalls = 0;
    }

    public synchronized int callCount() { return calls.size(); }
    public synchronized String callAt(int i) { return calls.get(i); }
    public synchronized Object argumentAt(int call, int index) { return arguments.get(call)[index]; }

    private synchronized Object record(String name, Object... args) throws OrvaneException {
        calls.add(name);
        arguments.add(args);
        if (throwId != null) {
            OrvaneException e = new OrvaneException("com.vestrel.testing", throwId, "scripted failure");
            throw e;
        }
        return answerNull ? null : answer;
    }

    private BaseNoun nounAnswer(String name, BaseNoun noun) throws OrvaneException {
        Object a = record(name, noun);
        if (answerNull) {
            return null;
        }
        return a instanceof BaseNoun n ? n : new BaseNoun(noun.getProperties());
    }

    public Object getAgentProperty(String agent, String key) throws OrvaneException {
        return record("getAgentProperty", agent, key);
    }
    public void setAgentProperty(String agent, String key, Object value) throws OrvaneException {
        record("setAgentProperty", agent, key, value);
    }
    public Object getPersistentAgentProperty(String agent, String key) throws OrvaneException {
        return record("getPersistentAgentProperty", agent, key);
    }
    public void setPersistentAgentProperty(String agent, String key, Object value) throws OrvaneException {
        record("setPersistentAgentProperty", agent, key, value);
    }
    public void openNoun(BaseNoun noun) throws OrvaneException { record("openNoun", noun); }
    public BaseNoun addNoun(BaseNoun noun, boolean force) throws OrvaneException {
        Object a = record("addNoun", noun, force);
        return answerNull ? null : (a instanceof BaseNoun n ? n : noun);
    }
    public BaseNoun getNoun(BaseNoun noun) throws OrvaneException { return nounAnswer("getNoun", noun); }
    public Object getNounProperty(BaseNoun noun, String key) throws OrvaneException {
        return record("getNounProperty", noun, key);
    }
    public BaseNoun getFullNoun(BaseNoun noun) throws OrvaneException { return nounAnswer("getFullNoun", noun); }
    public void addMailMessage(MailMessage message, Person sender, Vector<Object> recipients,
                               Vector<Object> attachments, boolean force) throws OrvaneException {
        record("addMailMessage", message, sender, recipients, attachments, force);
    }
    public void addPackedMailMessage(byte[] block, StringCache people, boolean force) throws OrvaneException {
        try {
            synchronized (this) {
                ++packedCalls;
            }
            PackedMail mail = PackedMail.read(block, people);
            addMailMessage(mail.message(), mail.sender(), mail.recipients(), mail.attachments(), force);
        } finally {
            people.checkSize();
        }
    }
    public BaseNoun setActiveNoun(BaseNoun noun) throws OrvaneException { return nounAnswer("setActiveNoun", noun); }
    public void removeAllNouns() throws OrvaneException { record("removeAllNouns"); }
    public void removeNoun(BaseNoun noun) throws OrvaneException { record("removeNoun", noun); }
    public void syncNoun(Vector<Object> urls) throws OrvaneException { record("syncNoun", urls); }
    public void moveNounToTrash(BaseNoun noun) throws OrvaneException { record("moveNounToTrash", noun); }
    public Boolean doesNounExist(BaseNoun noun) throws OrvaneException {
        Object a = record("doesNounExist", noun);
        return answerNull ? null : (a instanceof Boolean b ? b : Boolean.TRUE);
    }
    public Vector<Object> getEmailAgents() throws OrvaneException {
        record("getEmailAgents");
        return answerNull ? null : agents;
    }
    public Vector<Object> getFilesystemAgents() throws OrvaneException {
        record("getFilesystemAgents");
        return answerNull ? null : agents;
    }
}
