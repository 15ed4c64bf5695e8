// Runs mongo-java-server with its in-memory backend on a loopback port for the
// MongoDB client tests: QuarlenMongoPeer <host> <port>. Stops when killed, or
// when the test that started it is gone.
import de.bwaldvogel.mongo.MongoServer;
import de.bwaldvogel.mongo.backend.memory.MemoryBackend;

public final class QuarlenMongoPeer {
    public static void main(String[] args) throws InterruptedException {
        MongoServer server = new MongoServer(new MemoryBackend());
        server.bind(args[0], Integer.parseInt(args[1]));
        System.out.println("listening on " + args[0] + ":" + args[1]);
        long parent = parentPid();
        while (parentPid() == parent) {
            Thread.sleep(500);
        }
        server.shutdownNow();
        System.exit(0);
    }

    private static long parentPid() {
        return ProcessHandle.current().parent().map(ProcessHandle::pid).orElse(-1L);
    }
}
