#include "ui/batch/batch_job.h"

#include "ui/batch/batch_rows.h"
#include "ui/batch/batch_text.h"

BatchJob PrepareBatchJob(const wxString& textPath, const wxString& folder, AudioFormat format) {
    BatchJob job;
    job.output = BatchOutputPath(folder, textPath, format);
    job.text = ReadBatchText(textPath);
    job.before = StampOf(job.output);
    return job;
}

wxString ConcludeBatchJob(const BatchJob& job) {
    if (job.text && OutputWasWritten(job.output, job.before)) return kStatusFinish;
    if (job.text) DiscardFailedOutput(job.output, job.before);
    return kStatusFailed;
}
