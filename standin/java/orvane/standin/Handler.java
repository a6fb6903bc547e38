package orvane.standin;

/** One server method: reads its parameters and answers its result value. */
@FunctionalInterface
public interface Handler {
    Object call(Params params) throws ServerFault;
}
