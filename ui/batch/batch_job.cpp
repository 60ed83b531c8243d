#include "ui/batch/batch_job.h"

#include "platform/export_target.h"
#include "ui/batch/batch_rows.h"
#include "ui/batch/batch_text.h"

BatchJob PrepareBatchJob(const wxString& textPath, const wxString& folder, AudioFormat format) {
    BatchJob job;
    job.output = BatchOutputPath(folder, textPath, format);
    job.text = ReadBatchText(textPath);
    // "talk.aiff" chosen as a text file would become talk.aiff itself: never spoken over.
    if (IsSameFile(std::string(textPath.fn_str()), std::string(job.output.fn_str())))
        job.text.reset();
    job.before = StampOf(job.output);
    return job;
}

wxString ConcludeBatchJob(const BatchJob& job, bool reportedComplete) {
    if (!job.text || !reportedComplete) return kStatusFailed;  // nothing of this run is there
    if (OutputWasWritten(job.output, job.before)) return kStatusFinish;
    // The channel put a file there that does not hold up: it is this run's, and useless.
    DiscardFailedOutput(job.output, job.before);
    return kStatusFailed;
}
